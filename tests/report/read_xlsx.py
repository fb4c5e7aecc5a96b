"""Reads a workbook back with openpyxl and prints what the export tests check, as JSON:
the sheet's name, merged ranges, frozen panes, column widths and every cell with its
value, its type and its number format."""
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        kind = type(value).__name__
        if isinstance(value, (datetime.datetime, datetime.date)):
            value = value.isoformat()
        cells.append({"v": value, "t": kind, "f": cell.number_format})
    rows.append(cells)
widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.width}
print(json.dumps({
    "sheet": sheet.title,
    "merged": [str(r) for r in sheet.merged_cells.ranges],
    "freeze": sheet.freeze_panes,
    "widths": widths,
    "rows": rows,
}, ensure_ascii=False))
