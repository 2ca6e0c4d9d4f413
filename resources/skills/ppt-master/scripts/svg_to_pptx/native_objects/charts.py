"""Chart payloads to native PowerPoint charts, each with its data in an embedded workbook so it can be edited.

Payload (the JSON of the group's <metadata>): `type` ("column", "bar", "line", "area", "pie" or "doughnut"),
`categories` (list of texts), `series` (list of {`name`, `values` (numbers, one per category), `color`}), and
optionally `title`, `stacked` (bool), `legend` ("bottom", "right", "top" or "none"), `data_labels` (bool),
`number_format` (an Excel format such as "0.0%"), `font_size` (px, default 14), `value_axis_title`,
`category_axis_title`.
"""

import io
import zipfile
from xml.sax.saxutils import escape, quoteattr

from ..package import NS, relative_target
from ..svgmodel import hex_colour

EMU = 9525
KINDS = {"column", "bar", "line", "area", "pie", "doughnut"}
PALETTE = ["2F6FB2", "E07A3F", "3FA37A", "8A5CC2", "D4A531", "C8465A", "4BA3C3", "7A8794"]


def validate(payload):
    kind = str(payload.get("type", "column")).lower()
    if kind not in KINDS:
        raise ValueError("unknown chart type %s" % kind)
    categories = payload.get("categories")
    series = payload.get("series")
    if not isinstance(categories, list) or not categories or not isinstance(series, list) or not series:
        raise ValueError("a chart needs categories and series")
    clean = []
    for index, item in enumerate(series):
        values = item.get("values") if isinstance(item, dict) else None
        if not isinstance(values, list) or len(values) != len(categories):
            raise ValueError("every series needs one value per category")
        numbers = [float(v) if isinstance(v, (int, float)) and not isinstance(v, bool) else None for v in values]
        clean.append({"name": str(item.get("name", f"Series {index + 1}")), "values": numbers,
                      "color": hex_colour(item.get("color"), PALETTE[index % len(PALETTE)])})
    return kind, [str(c) for c in categories], clean


def column_letter(index):
    letters = ""
    index += 1
    while index:
        index, remainder = divmod(index - 1, 26)
        letters = chr(65 + remainder) + letters
    return letters


def workbook(categories, series):
    """A minimal .xlsx with the categories in column A and one column per series."""
    def cell(reference, value):
        if isinstance(value, float):
            return f'<c r="{reference}"><v>{value:g}</v></c>'
        if value is None:
            return ""
        return f'<c r="{reference}" t="inlineStr"><is><t>{escape(str(value))}</t></is></c>'

    rows = ['<row r="1">' + cell("A1", " ") + "".join(cell(f"{column_letter(i + 1)}1", s["name"])
                                                      for i, s in enumerate(series)) + "</row>"]
    for r, category in enumerate(categories, start=2):
        rows.append(f'<row r="{r}">' + cell(f"A{r}", category) + "".join(
            cell(f"{column_letter(i + 1)}{r}", s["values"][r - 2]) for i, s in enumerate(series)) + "</row>")
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             f'<sheetData>{"".join(rows)}</sheetData></worksheet>')
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>'),
        "_rels/.rels": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>'),
        "xl/workbook.xml": (
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="{main}" xmlns:r="{rel}">'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        "xl/_rels/workbook.xml.rels": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>'),
        "xl/worksheets/sheet1.xml": sheet,
    }
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts.items():
            archive.writestr(name, data)
    return buffer.getvalue()


def string_cache(reference, values):
    points = "".join(f'<c:pt idx="{i}"><c:v>{escape(v)}</c:v></c:pt>' for i, v in enumerate(values))
    return f"<c:strRef><c:f>{reference}</c:f><c:strCache><c:ptCount val=\"{len(values)}\"/>{points}</c:strCache></c:strRef>"


def number_cache(reference, values, number_format):
    points = "".join(f'<c:pt idx="{i}"><c:v>{v:g}</c:v></c:pt>' for i, v in enumerate(values) if v is not None)
    return (f"<c:numRef><c:f>{reference}</c:f><c:numCache><c:formatCode>{escape(number_format)}</c:formatCode>"
            f'<c:ptCount val="{len(values)}"/>{points}</c:numCache></c:numRef>')


def text_properties(size, colour="334155"):
    return (f'<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz="{int(round(size * 75))}">'
            f'<a:solidFill><a:srgbClr val="{colour}"/></a:solidFill></a:defRPr></a:pPr><a:endParaRPr lang="en-US"/>'
            "</a:p></c:txPr>")


def rich_title(value, size):
    return (f'<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz="{int(round(size * 75))}" '
            f'b="1"/></a:pPr><a:r><a:rPr lang="en-US" sz="{int(round(size * 75))}" b="1"/><a:t>{escape(value)}</a:t>'
            '</a:r></a:p></c:rich></c:tx><c:overlay val="0"/></c:title>')


def series_xml(kind, index, item, categories, number_format, labels, vary):
    last = len(categories) + 1
    column = column_letter(index + 1)
    fill = f'<a:solidFill><a:srgbClr val="{item["color"]}"/></a:solidFill>'
    if kind == "line":
        properties = f'<c:spPr><a:ln w="28575" cap="rnd">{fill}<a:round/></a:ln></c:spPr>'
        properties += '<c:marker><c:symbol val="circle"/><c:size val="6"/></c:marker>'
    else:
        properties = f"<c:spPr>{fill}</c:spPr>"
    if kind in ("column", "bar"):
        properties += '<c:invertIfNegative val="0"/>'
    points = ""
    if vary:
        points = "".join(f'<c:dPt><c:idx val="{i}"/><c:bubble3D val="0"/><c:spPr><a:solidFill><a:srgbClr '
                         f'val="{PALETTE[i % len(PALETTE)]}"/></a:solidFill></c:spPr></c:dPt>'
                         for i in range(len(categories)))
    label_xml = ('<c:dLbls><c:showLegendKey val="0"/><c:showVal val="1"/><c:showCatName val="0"/>'
                 '<c:showSerName val="0"/><c:showPercent val="0"/><c:showBubbleSize val="0"/></c:dLbls>'
                 if labels else "")
    smooth = '<c:smooth val="0"/>' if kind == "line" else ""
    return (f'<c:ser><c:idx val="{index}"/><c:order val="{index}"/>'
            f"<c:tx>{string_cache(f'Sheet1!${column}$1', [item['name']])}</c:tx>{properties}{points}{label_xml}"
            f"<c:cat>{string_cache(f'Sheet1!$A$2:$A${last}', categories)}</c:cat>"
            f"<c:val>{number_cache(f'Sheet1!${column}$2:${column}${last}', item['values'], number_format)}</c:val>"
            f"{smooth}</c:ser>")


def axes(size, payload, horizontal):
    grid = '<c:majorGridlines><c:spPr><a:ln w="6350"><a:solidFill><a:srgbClr val="E2E8F0"/></a:solidFill></a:ln></c:spPr></c:majorGridlines>'
    category_title = rich_title(str(payload["category_axis_title"]), size) if payload.get("category_axis_title") else ""
    value_title = rich_title(str(payload["value_axis_title"]), size) if payload.get("value_axis_title") else ""
    line = '<c:spPr><a:ln w="9525"><a:solidFill><a:srgbClr val="94A3B8"/></a:solidFill></a:ln></c:spPr>'
    return (f'<c:catAx><c:axId val="500001"/><c:scaling><c:orientation val="{"maxMin" if horizontal else "minMax"}"/>'
            f'</c:scaling><c:delete val="0"/><c:axPos val="{"l" if horizontal else "b"}"/>{category_title}'
            '<c:numFmt formatCode="General" sourceLinked="0"/><c:majorTickMark val="none"/><c:minorTickMark val="none"/>'
            f'<c:tickLblPos val="nextTo"/>{line}{text_properties(size)}<c:crossAx val="500002"/><c:crosses val="autoZero"/>'
            '<c:auto val="1"/><c:lblAlgn val="ctr"/><c:lblOffset val="100"/><c:noMultiLvlLbl val="0"/></c:catAx>'
            f'<c:valAx><c:axId val="500002"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
            f'<c:axPos val="{"b" if horizontal else "l"}"/>{grid}{value_title}'
            f'<c:numFmt formatCode={quoteattr(str(payload.get("number_format") or "General"))} sourceLinked="0"/>'
            '<c:majorTickMark val="none"/><c:minorTickMark val="none"/><c:tickLblPos val="nextTo"/>'
            f'<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>{text_properties(size)}<c:crossAx val="500001"/>'
            '<c:crosses val="autoZero"/><c:crossBetween val="between"/></c:valAx>')


def chart_xml(payload):
    kind, categories, series = validate(payload)
    size = float(payload.get("font_size") or 14)
    number_format = str(payload.get("number_format") or "General")
    labels = bool(payload.get("data_labels"))
    stacked = bool(payload.get("stacked"))
    vary = kind in ("pie", "doughnut")
    items = "".join(series_xml(kind, i, s, categories, number_format, labels, vary and i == 0)
                    for i, s in enumerate(series[:1] if vary else series))
    axis_ids = '<c:axId val="500001"/><c:axId val="500002"/>'
    if kind in ("column", "bar"):
        grouping = "stacked" if stacked else "clustered"
        overlap = '<c:overlap val="100"/>' if stacked else '<c:overlap val="-10"/>'
        plot = (f'<c:barChart><c:barDir val="{"bar" if kind == "bar" else "col"}"/><c:grouping val="{grouping}"/>'
                f'<c:varyColors val="0"/>{items}<c:gapWidth val="70"/>{overlap}{axis_ids}</c:barChart>'
                + axes(size, payload, kind == "bar"))
    elif kind == "line":
        plot = (f'<c:lineChart><c:grouping val="{"stacked" if stacked else "standard"}"/><c:varyColors val="0"/>{items}'
                f'<c:marker val="1"/>{axis_ids}</c:lineChart>' + axes(size, payload, False))
    elif kind == "area":
        plot = (f'<c:areaChart><c:grouping val="{"stacked" if stacked else "standard"}"/><c:varyColors val="0"/>'
                f'{items}{axis_ids}</c:areaChart>' + axes(size, payload, False))
    elif kind == "pie":
        plot = f'<c:pieChart><c:varyColors val="1"/>{items}<c:firstSliceAng val="0"/></c:pieChart>'
    else:
        plot = (f'<c:doughnutChart><c:varyColors val="1"/>{items}<c:firstSliceAng val="0"/><c:holeSize val="55"/>'
                "</c:doughnutChart>")
    legend_position = {"bottom": "b", "right": "r", "top": "t", "left": "l"}.get(
        str(payload.get("legend", "bottom")).lower())
    show_legend = legend_position and (len(series) > 1 or vary)
    legend = (f'<c:legend><c:legendPos val="{legend_position}"/><c:overlay val="0"/>{text_properties(size)}</c:legend>'
              if show_legend else "")
    title = rich_title(str(payload["title"]), size * 1.15) if payload.get("title") else ""
    deleted = '<c:autoTitleDeleted val="0"/>' if title else '<c:autoTitleDeleted val="1"/>'
    body = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<c:chartSpace xmlns:c="{NS["c"]}" xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}"><c:roundedCorners val="0"/>'
            f'<c:chart>{title}{deleted}<c:plotArea><c:layout/>{plot}</c:plotArea>{legend}<c:plotVisOnly val="1"/>'
            '<c:dispBlanksAs val="gap"/></c:chart><c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>'
            f'{text_properties(size)}<c:externalData r:id="rId1"><c:autoUpdate val="0"/></c:externalData></c:chartSpace>')
    return body, workbook(categories, series)


def chart_frame(shape_id, name, box, payload, package, slide_part):
    body, data = chart_xml(payload)
    number = sum(1 for part in package.parts if part.startswith("ppt/charts/chart")) + 1
    chart_part = f"ppt/charts/chart{number}.xml"
    workbook_part = f"ppt/embeddings/Microsoft_Excel_Worksheet{number}.xlsx"
    package.add(chart_part, body, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml")
    package.add(workbook_part, data)
    package.relate(chart_part, "package", relative_target(chart_part, workbook_part))
    rid = package.relate(slide_part, "chart", relative_target(slide_part, chart_part))
    x, y, w, h = box
    return (f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name={quoteattr(name)}/>'
            '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
            f'<p:xfrm><a:off x="{int(round(x * EMU))}" y="{int(round(y * EMU))}"/>'
            f'<a:ext cx="{int(round(w * EMU))}" cy="{int(round(h * EMU))}"/></p:xfrm><a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
            f'<c:chart xmlns:c="{NS["c"]}" r:id="{rid}"/></a:graphicData></a:graphic></p:graphicFrame>')
