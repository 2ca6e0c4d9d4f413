#!/usr/bin/env python3
"""Writes a Word document of about 300 pages to the path given: 2,000 paragraphs, 60 tables, 80 pictures and 40
equations, with headings, lists, tracked changes and links among them, as a thesis would have."""

import random
import struct
import sys
import zipfile
import zlib

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
PICTURE = "http://schemas.openxmlformats.org/drawingml/2006/picture"
WORDS = ("the model results sample method data analysis effect shows table figure value system under over "
         "研究 方法 结果 分析 数据 模型 实验 表明 显著 提高").split()


def png(seed, width=320, height=240):
    noise = random.Random(seed)
    rows = b"".join(b"\0" + noise.randbytes(width * 3) for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")


def sentence(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words)).capitalize() + "."


def run(text, bold=False):
    properties = "<w:rPr><w:b/></w:rPr>" if bold else ""
    return f'<w:r>{properties}<w:t xml:space="preserve">{text}</w:t></w:r>'


def paragraph(content, style=None, numbered=False):
    properties = f'<w:pStyle w:val="{style}"/>' if style else ""
    if numbered:
        properties += '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'
    return f"<w:p><w:pPr>{properties}</w:pPr>{content}</w:p>"


def picture(number):
    return (f'<w:r><w:drawing><wp:inline><wp:extent cx="3048000" cy="2286000"/><wp:docPr id="{number}" name="p"/>'
            f'<a:graphic><a:graphicData uri="{PICTURE}"><pic:pic><pic:nvPicPr><pic:cNvPr id="{number}" name="p"/>'
            f'<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="img{number}"/></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="3048000" cy="2286000"/></a:xfrm>'
            f'<a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>')


def equation(number):
    return (f"<m:oMathPara><m:oMath><m:r><m:t>y{number}</m:t></m:r><m:r><m:t>=</m:t></m:r><m:sSup><m:e><m:r>"
            f"<m:t>x</m:t></m:r></m:e><m:sup><m:r><m:t>{number % 5 + 2}</m:t></m:r></m:sup></m:sSup></m:oMath>"
            "</m:oMathPara>")


def table(rng, number):
    cell = '<w:tc><w:tcPr><w:tcW w:w="1800" w:type="dxa"/></w:tcPr>{}</w:tc>'
    rows = "".join("<w:tr>" + "".join(cell.format(paragraph(run(sentence(rng, 3)))) for _ in range(5)) + "</w:tr>"
                   for _ in range(8))
    grid = "<w:tblGrid>" + '<w:gridCol w:w="1800"/>' * 5 + "</w:tblGrid>"
    return f"<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr>{grid}{rows}</w:tbl>" + paragraph(
        run(f"Table {number} Results of the run"), "Caption")


def body(rng):
    blocks = [paragraph(run("A long document"), "Title")]
    tables = pictures = equations = 0
    for index in range(1, 2001):
        if index % 100 == 1:
            blocks.append(paragraph(run(f"Chapter {index // 100 + 1}"), "Heading1"))
        elif index % 25 == 1:
            blocks.append(paragraph(run(f"Section {index}"), "Heading2"))
        elif index % 9 == 0:
            blocks.append(paragraph(run(sentence(rng, 12)), numbered=True))
        elif index % 17 == 0:
            blocks.append(paragraph(run(sentence(rng, 20)) + f'<w:ins w:id="{index}" w:author="A">'
                                    + run(sentence(rng, 6)) + "</w:ins>" + run(sentence(rng, 20), bold=True)))
        else:
            blocks.append(paragraph(run(sentence(rng, 45)) + run(sentence(rng, 15), bold=True)))
        if index % 33 == 0 and tables < 60:
            tables += 1
            blocks.append(table(rng, tables))
        if index % 25 == 0 and pictures < 80:
            pictures += 1
            blocks.append(paragraph(picture(pictures)))
            blocks.append(paragraph(run(f"Figure {pictures} A picture"), "Caption"))
        if index % 50 == 0 and equations < 40:
            equations += 1
            blocks.append(paragraph(equation(equations)))
    assert (tables, pictures, equations) == (60, 80, 40), (tables, pictures, equations)
    section = '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:left="1440" w:right="1440"/></w:sectPr>'
    return "".join(blocks) + section


def main():
    rng = random.Random(7)
    document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}" xmlns:r="{R}" '
                f'xmlns:m="{M}" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
                f'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="{PICTURE}">'
                f"<w:body>{body(rng)}</w:body></w:document>")
    image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"
    relationships = "".join(f'<Relationship Id="img{n}" Type="{image_type}" Target="media/image{n}.png"/>'
                            for n in range(1, 81))
    styles = "".join(f'<w:style w:type="paragraph" w:styleId="{id}"><w:name w:val="{name}"/>{extra}</w:style>'
                     for id, name, extra in (("Title", "Title", ""), ("Caption", "caption", ""),
                                             ("Heading1", "heading 1", '<w:pPr><w:outlineLvl w:val="0"/></w:pPr>'),
                                             ("Heading2", "heading 2", '<w:pPr><w:outlineLvl w:val="1"/></w:pPr>')))
    numbering = ('<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>'
                 '<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>')
    content_types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/'
                     '2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                     'package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default '
                     'Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType='
                     '"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override '
                     'PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                     'wordprocessingml.styles+xml"/><Override PartName="/word/numbering.xml" ContentType="application/'
                     'vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/></Types>')
    office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", content_types)
        archive.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                         f'package/2006/relationships"><Relationship Id="r" Type="{office}" Target="word/document.xml"/>'
                         "</Relationships>")
        archive.writestr("word/document.xml", document)
        archive.writestr("word/styles.xml", f'<w:styles xmlns:w="{W}">{styles}</w:styles>')
        archive.writestr("word/numbering.xml", f'<w:numbering xmlns:w="{W}">{numbering}</w:numbering>')
        archive.writestr("word/_rels/document.xml.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.'
                         f'openxmlformats.org/package/2006/relationships">{relationships}</Relationships>')
        for number in range(1, 81):
            archive.writestr(f"word/media/image{number}.png", png(number))


if __name__ == "__main__":
    main()
