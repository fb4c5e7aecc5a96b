"""Prints the charts of a workbook's first sheet as JSON, read from the package itself
(openpyxl does not read charts back): per chart its kind and grouping, and per series
the cell ranges of its name, categories and values."""
import json
import re
import sys
import zipfile

NS = {"c": "http://schemas.openxmlformats.org/drawingml/2006/chart"}

with zipfile.ZipFile(sys.argv[1]) as package:
    import xml.etree.ElementTree as ET

    charts = []
    for name in sorted(n for n in package.namelist() if re.match(r"xl/charts/chart\d+\.xml$", n)):
        root = ET.fromstring(package.read(name))
        plot = root.find(".//c:plotArea", NS)
        bar = plot.find("c:barChart", NS)
        series = []
        for ser in bar.findall("c:ser", NS):
            def ref(tag):
                node = ser.find(f"c:{tag}//c:f", NS)
                return node.text if node is not None else None
            series.append({"name": ref("tx"), "categories": ref("cat"), "values": ref("val")})
        titles = [t.text for t in root.iter("{http://schemas.openxmlformats.org/drawingml/2006/main}t")]
        charts.append({
            "grouping": bar.find("c:grouping", NS).get("val"),
            "direction": bar.find("c:barDir", NS).get("val"),
            "series": series,
            "texts": titles,
        })
print(json.dumps({"charts": charts}, ensure_ascii=False))
