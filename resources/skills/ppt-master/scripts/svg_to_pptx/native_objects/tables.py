"""Table payloads to native PowerPoint tables.

Payload (the JSON of the group's <metadata>): `rows` (list of lists of cell texts, required), `header` (first row is
a header, default true), `column_widths` (pixels, scaled to the box), `font_size` (px, default 16), `font_family`,
`color`, `header_color`, `header_fill`, `fill`, `band_fill`, `border_color` (hex colours), `align` (one of
"left", "center", "right" per column), and `highlight_rows` (row indices drawn bold in `highlight_color` on
`highlight_fill`, for the row a slide wants read first).
"""

from xml.sax.saxutils import escape, quoteattr

from ..svgmodel import hex_colour

EMU = 9525


def cell_text(value):
    if value is None:
        return ""
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def validate(payload):
    rows = payload.get("rows")
    if not isinstance(rows, list) or not rows or not all(isinstance(r, list) and r for r in rows):
        raise ValueError("a table needs a non-empty list of non-empty rows")
    return rows


def table_frame(shape_id, name, box, payload, language):
    rows = validate(payload)
    columns = max(len(r) for r in rows)
    x, y, w, h = box
    widths = payload.get("column_widths")
    if not (isinstance(widths, list) and len(widths) == columns and all(isinstance(v, (int, float)) and v > 0
                                                                         for v in widths)):
        widths = [1.0] * columns
    total = float(sum(widths))
    column_emu = [int(round(w * v / total * EMU)) for v in widths]
    row_emu = int(round(h / len(rows) * EMU))
    size = float(payload.get("font_size") or 16)
    font = str(payload.get("font_family") or "Arial").split(",")[0].strip().strip("'\"")
    header = payload.get("header", True) is not False
    colours = {
        "text": hex_colour(payload.get("color"), "1F2937"),
        "header_text": hex_colour(payload.get("header_color"), "FFFFFF"),
        "header_fill": hex_colour(payload.get("header_fill"), "16324F"),
        "fill": hex_colour(payload.get("fill"), "FFFFFF"),
        "band": hex_colour(payload.get("band_fill"), "F1F5F9"),
        "border": hex_colour(payload.get("border_color"), "CBD5E1"),
        "highlight_text": hex_colour(payload.get("highlight_color"), "E07A3F"),
        "highlight_fill": hex_colour(payload.get("highlight_fill"), "FDF1EA"),
    }
    marked = payload.get("highlight_rows") if isinstance(payload.get("highlight_rows"), list) else []
    align = payload.get("align") if isinstance(payload.get("align"), list) else []
    grid = "".join(f'<a:gridCol w="{value}"/>' for value in column_emu)
    body = []
    for index, cells in enumerate(rows):
        is_header = header and index == 0
        fill = colours["header_fill"] if is_header else (colours["band"] if index % 2 == 0 else colours["fill"])
        colour = colours["header_text"] if is_header else colours["text"]
        if index in marked and not is_header:
            fill, colour = colours["highlight_fill"], colours["highlight_text"]
        items = []
        for column in range(columns):
            value = cell_text(cells[column]) if column < len(cells) else ""
            algn = {"center": "ctr", "right": "r"}.get(str(align[column]).lower() if column < len(align) else "", "l")
            items.append(cell_xml(value, algn, size, font, colour, fill, colours["border"],
                                  is_header or index in marked, language))
        body.append(f'<a:tr h="{row_emu}">{"".join(items)}</a:tr>')
    first_row = ' firstRow="1"' if header else ""
    return (f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name={quoteattr(name)}/>'
            '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
            f'<p:xfrm><a:off x="{int(round(x * EMU))}" y="{int(round(y * EMU))}"/>'
            f'<a:ext cx="{sum(column_emu)}" cy="{row_emu * len(rows)}"/></p:xfrm><a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
            f'<a:tbl><a:tblPr{first_row} bandRow="1"/><a:tblGrid>{grid}</a:tblGrid>{"".join(body)}</a:tbl>'
            '</a:graphicData></a:graphic></p:graphicFrame>')


def cell_xml(value, algn, size, font, colour, fill, border, bold, language):
    bold_attribute = ' b="1"' if bold else ""
    lines = value.split("\n")
    paragraphs = "".join(
        f'<a:p><a:pPr algn="{algn}"/><a:r><a:rPr lang={quoteattr(language)} sz="{int(round(size * 75))}"'
        f'{bold_attribute} dirty="0"><a:solidFill><a:srgbClr val="{colour}"/></a:solidFill>'
        f'<a:latin typeface={quoteattr(font)}/><a:ea typeface={quoteattr(font)}/></a:rPr><a:t>{escape(line)}</a:t>'
        '</a:r></a:p>' for line in lines)
    edge = f'w="9525"><a:solidFill><a:srgbClr val="{border}"/></a:solidFill>'
    edges = "".join(f"<a:{side} {edge}</a:{side}>" for side in ("lnL", "lnR", "lnT", "lnB"))
    return (f'<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>{paragraphs}</a:txBody>'
            f'<a:tcPr marL="91440" marR="91440" marT="45720" marB="45720" anchor="ctr">{edges}'
            f'<a:solidFill><a:srgbClr val="{fill}"/></a:solidFill></a:tcPr></a:tc>')
