"""Reads a workbook back with openpyxl and prints what the export tests check, as JSON:
the sheet's name, merged ranges, frozen panes, the autofilter's range, column widths,
each column's longest shown text in character widths, the bold cells of every row,
and every cell with its value, its type and its number format."""
import datetime
import json
import sys
import unicodedata

import openpyxl
from openpyxl.utils import get_column_letter


def shown(value, number_format):
    """The text a spreadsheet shows for a cell in its number format (the formats the
    export writes)."""
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        if number_format == "yyyy-mm-dd":
            return value.strftime("%Y-%m-%d")
        return value.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        if number_format.startswith("#,##0"):
            places = number_format.split(".")[1].count("0") if "." in number_format else 0
            return f"{value:,.{places}f}"
        if number_format in ("0", "General"):
            return str(value)
    return str(value)


def columns(text):
    """Character widths: wide East Asian characters count twice."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
merged = {str(r) for r in sheet.merged_cells.ranges}
rows = []
bold = []
longest = {}
for row in sheet.iter_rows():
    cells = []
    bold_cols = []
    for cell in row:
        value = cell.value
        kind = type(value).__name__
        letter = get_column_letter(cell.column)
        in_merge = any(cell.coordinate in r for r in sheet.merged_cells.ranges)
        if not in_merge:
            longest[letter] = max(longest.get(letter, 0), columns(shown(value, cell.number_format)))
        if cell.font is not None and cell.font.b:
            bold_cols.append(letter)
        if isinstance(value, (datetime.datetime, datetime.date)):
            value = value.isoformat()
        cells.append({"v": value, "t": kind, "f": cell.number_format})
    rows.append(cells)
    bold.append(bold_cols)
widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.width}
print(json.dumps({
    "sheet": sheet.title,
    "merged": sorted(merged),
    "freeze": sheet.freeze_panes,
    "autofilter": sheet.auto_filter.ref,
    "widths": widths,
    "longest": longest,
    "bold": bold,
    "rows": rows,
}, ensure_ascii=False))
