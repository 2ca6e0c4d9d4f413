"""SVG slides to an editable .pptx: what each kind of markup becomes, and what reaches LibreOffice Impress."""

import base64
import io
import os
import re
import tempfile
import unittest

from PIL import Image

from .support import NS, Deck, svg

SHAPES = svg("""
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#0B1F33"/>
      <stop offset="1" stop-color="#2F6FB2"/></linearGradient>
    <filter id="lift"><feGaussianBlur in="SourceAlpha" stdDeviation="4"/><feOffset dy="3"/>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>
    <style>.accent { fill: #E07A3F; }</style>
  </defs>
  <rect id="bg" width="1280" height="720" fill="url(#sky)"/>
  <rect id="card" x="100" y="100" width="300" height="200" rx="24" fill="#FFFFFF" fill-opacity="0.5" filter="url(#lift)"/>
  <circle id="dot" cx="700" cy="200" r="50" class="accent"/>
  <path id="wave" d="M 800 400 C 850 350 950 350 1000 400 A 50 50 0 0 1 1100 400 Z" fill="#3FA37A"/>
  <line id="rule" x1="100" y1="600" x2="1180" y2="600" stroke="#CBD5E1" stroke-width="2" stroke-dasharray="8 4"
        marker-end="url(#arrow)"/>
  <g transform="translate(600 500) rotate(30)"><rect id="tilted" x="-40" y="-20" width="80" height="40" fill="#8A5CC2"/></g>
  <rect id="ghost" x="0" y="0" width="10" height="10" fill="none"/>
""")

TEXT = svg("""
  <text id="title" x="64" y="96" font-family="Inter, Noto Sans SC, sans-serif" font-size="40" font-weight="700"
        fill="#16324F">图神经网络 &amp; Results</text>
  <text id="centred" x="640" y="300" text-anchor="middle" font-size="24" fill="#334155">
    <tspan x="640" dy="0">First bullet</tspan><tspan x="640" dy="36">Second <tspan font-style="italic"
    fill="#C8465A">emphasis</tspan> bullet</tspan></text>
  <text id="right" x="1200" y="680" text-anchor="end" font-size="14" letter-spacing="2">Source: paper, 2024</text>
  <text id="rate" x="64" y="400" font-size="28">Rate <tspan data-pptx-inline-formula="\\alpha_t">αₜ</tspan> decays</text>
  <g id="loss" data-pptx-replace-with="formula">
    <metadata type="application/json"><![CDATA[{"latex": "L=\\\\frac{1}{n}\\\\sum_i e_i^2", "x": 100, "y": 480,
      "width": 500, "height": 100, "font_size": 30, "align": "left"}]]></metadata>
    <text x="100" y="540">L = 1/n Σ eᵢ²</text>
  </g>
""")

NATIVE = svg("""
  <text x="64" y="80" font-size="36">Benchmarks</text>
  <g data-pptx-replace-with="table" data-pptx-native-authority="json" data-pptx-bounds="64 120 560 240">
    <metadata type="application/json">{"rows": [["Model", "Acc"], ["GCN", 81.5], ["GAT", 83.0]],
      "align": ["left", "right"], "header_fill": "#16324F", "highlight_rows": [2]}</metadata>
    <rect x="64" y="120" width="560" height="240" fill="#EEF2F6"/><text x="80" y="150">Model Acc</text>
  </g>
  <g data-pptx-replace-with="chart" data-pptx-native-authority="json" data-pptx-bounds="680 120 540 360">
    <metadata type="application/json">{"type": "bar", "categories": ["Cora", "PubMed"],
      "series": [{"name": "GCN", "values": [81.5, 79.0], "color": "#2F6FB2"}], "title": "Accuracy"}</metadata>
    <rect x="680" y="120" width="540" height="360" fill="#EEF2F6"/><text x="700" y="150">drawn bars</text>
  </g>
""")


def png_bytes(size=(40, 20), colour=(200, 30, 30)):
    buffer = io.BytesIO()
    Image.new("RGB", size, colour).save(buffer, "PNG")
    return buffer.getvalue()


class Export(unittest.TestCase):
    def test_order_drafts_and_hidden_slides(self):
        deck = Deck(self)
        for name in ("slide_10.svg", "slide_2.svg", "slide_1.svg", "_draft.svg", "slide_03.svg", "notes.txt"):
            deck.write(f"svg_output/{name}", svg(f'<text x="10" y="50" font-size="20">{name}</text>'))
        deck.write("deck.json", '{"hiddenSlides": [" .\\\\SVG_OUTPUT\\\\Slide_03.SVG ", 3, ""]}')
        package = deck.export()
        self.assertEqual([package.slide_texts(s) for s in package.slides()],
                         [["slide_1.svg"], ["slide_2.svg"], ["slide_10.svg"]])
        presentation = package.xml("ppt/presentation.xml")
        self.assertEqual(len(presentation.findall(".//p:sldId", NS)), 3)
        self.assertEqual(presentation.find("p:sldSz", NS).get("cx"), "12192000")

    def test_the_deck_is_written_whole_with_the_modes_a_user_expects(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", svg('<text x="10" y="50">one</text>'))
        umask = os.umask(0o027)
        self.addCleanup(os.umask, umask)
        package = deck.export()
        self.assertEqual(os.stat(package.path).st_mode & 0o777, 0o640)
        os.chmod(package.path, 0o604)
        deck.export()
        self.assertEqual(os.stat(package.path).st_mode & 0o777, 0o604)
        self.assertEqual(os.listdir(os.path.dirname(package.path)), ["deck.pptx"])

    def test_source_folder_is_chosen_or_given(self):
        deck = Deck(self)
        deck.write("slides/a.svg", svg('<text x="10" y="50">from slides</text>'))
        deck.write("svg_final/b.svg", svg('<text x="10" y="50">from final</text>'))
        self.assertEqual(deck.export().slide_texts(deck.export().slides()[0]), ["from slides"])
        given = deck.export("-s", "svg_final", name="given.pptx")
        self.assertEqual(given.slide_texts(given.slides()[0]), ["from final"])

    def test_shapes_become_native_geometry(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", SHAPES)
        slide = deck.export().slides()[0]
        shapes = {sp.find("p:nvSpPr/p:cNvPr", NS).get("name"): sp for sp in slide.iterfind(".//p:sp", NS)}
        self.assertNotIn("ghost", shapes)
        geometry = {name: (sp.find(".//a:prstGeom", NS).get("prst") if sp.find(".//a:prstGeom", NS) is not None
                           else "custom") for name, sp in shapes.items()}
        self.assertEqual(geometry, {"bg": "rect", "card": "roundRect", "dot": "ellipse", "wave": "custom",
                                    "rule": "custom", "tilted": "rect"})
        self.assertEqual(len(shapes["bg"].findall(".//a:gradFill/a:gsLst/a:gs", NS)), 2)
        self.assertEqual(shapes["bg"].find(".//a:lin", NS).get("ang"), "5400000")
        card = shapes["card"]
        self.assertEqual(card.find(".//a:solidFill/a:srgbClr/a:alpha", NS).get("val"), "50000")
        self.assertIsNotNone(card.find(".//a:effectLst/a:outerShdw", NS))
        self.assertEqual(card.find(".//a:xfrm/a:off", NS).attrib, {"x": "952500", "y": "952500"})
        self.assertEqual(shapes["dot"].find(".//a:srgbClr", NS).get("val"), "E07A3F")
        self.assertEqual(len(shapes["wave"].findall(".//a:cubicBezTo", NS)), 3)
        rule = shapes["rule"].find(".//a:ln", NS)
        self.assertEqual((rule.get("w"), rule.find("a:prstDash", NS).get("val")), ("19050", "dash"))
        self.assertIsNotNone(rule.find("a:tailEnd", NS))
        tilted = shapes["tilted"].find(".//a:xfrm", NS)
        self.assertEqual(tilted.get("rot"), "1800000")
        self.assertEqual(tilted.find("a:ext", NS).attrib, {"cx": "762000", "cy": "381000"})

    def test_text_becomes_text_boxes(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", TEXT)
        package = deck.export("--primary-language", "en-US")
        slide = package.slides()[0]
        self.assertEqual(package.slide_texts(slide)[:4],
                         ["图神经网络 & Results", "First bullet", "Second emphasis bullet", "Source: paper, 2024"])
        boxes = {sp.find(".//p:cNvPr", NS).get("name"): sp for sp in slide.iterfind(".//p:sp", NS)}
        title = boxes["title"].find(".//a:rPr", NS)
        self.assertEqual((title.get("sz"), title.get("b"), title.get("lang")), ("3000", "1", "en-US"))
        self.assertEqual(title.find("a:latin", NS).get("typeface"), "Inter")
        self.assertEqual(title.find("a:ea", NS).get("typeface"), "Noto Sans SC")
        self.assertEqual(boxes["title"].find(".//a:bodyPr", NS).get("wrap"), "none")
        paragraphs = boxes["centred"].findall(".//a:p", NS)
        self.assertEqual([p.find("a:pPr", NS).get("algn") for p in paragraphs], ["ctr", "ctr"])
        self.assertEqual(paragraphs[1].find("a:pPr/a:lnSpc/a:spcPts", NS).get("val"), "2700")
        emphasis = paragraphs[1].findall("a:r", NS)[1].find("a:rPr", NS)
        self.assertEqual((emphasis.get("i"), emphasis.find(".//a:srgbClr", NS).get("val")), ("1", "C8465A"))
        right = boxes["right"]
        self.assertEqual(right.find(".//a:pPr", NS).get("algn"), "r")
        self.assertEqual(right.find(".//a:rPr", NS).get("spc"), "150")
        box = right.find(".//a:xfrm", NS)
        self.assertAlmostEqual(int(box.find("a:off", NS).get("x")) + int(box.find("a:ext", NS).get("cx")),
                               1200 * 9525, delta=9525)

    def test_formulas_become_equations_with_readable_fallbacks(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", TEXT)
        package = deck.export()
        xml = package.zip.read("ppt/slides/slide1.xml").decode("utf-8")
        self.assertEqual(xml.count("<m:oMath>"), 2)
        self.assertEqual(xml.count("<m:oMathPara>"), 1)
        slide = package.slides()[0]
        choices = slide.findall(".//mc:AlternateContent", NS)
        self.assertEqual(len(choices), 2)
        self.assertEqual(choices[0].find("mc:Choice", NS).get("Requires"), "a14")
        inline, block = (package.slide_texts(c.find("mc:Fallback", NS), True) for c in choices)
        self.assertEqual(inline, ["Rate αₜ decays"])
        self.assertEqual(block, ["L=(1)/(n)∑e_i^2"])
        self.assertEqual(choices[1].find(".//p:cNvPr", NS).get("name"), "loss")
        self.assertEqual(choices[1].find(".//m:jc", NS).get("{%s}val" % NS["m"]), "left")
        drawn = [t for t in package.slide_texts(slide) if "1/n" in t]
        self.assertEqual(drawn, [], "the block's preview drawing is not exported beside the equation")

    def test_tables_and_charts_are_native_only_when_asked(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", NATIVE)
        plain = deck.export(name="plain.pptx")
        self.assertEqual(plain.slides()[0].findall(".//a:tbl", NS), [])
        self.assertIn("drawn bars", plain.slide_texts(plain.slides()[0]))
        native = deck.export("--native-charts-and-tables", name="native.pptx")
        slide = native.slides()[0]
        table = slide.find(".//a:tbl", NS)
        cells = [["".join(tc.itertext()) for tc in tr.findall("a:tc", NS)] for tr in table.findall("a:tr", NS)]
        self.assertEqual(cells, [["Model", "Acc"], ["GCN", "81.5"], ["GAT", "83"]])
        self.assertEqual(table.find("a:tr/a:tc/a:tcPr/a:solidFill/a:srgbClr", NS).get("val"), "16324F")
        self.assertEqual(table.findall(".//a:tr", NS)[1].findall(".//a:pPr", NS)[1].get("algn"), "r")
        marked = table.findall("a:tr", NS)[2].find("a:tc", NS)
        self.assertEqual(marked.find("a:tcPr/a:solidFill/a:srgbClr", NS).get("val"), "FDF1EA")
        self.assertEqual(marked.find(".//a:rPr", NS).get("b"), "1")
        self.assertNotIn("drawn bars", native.slide_texts(slide))
        chart = native.xml("ppt/charts/chart1.xml")
        self.assertEqual(chart.find(".//c:barDir", NS).get("val"), "bar")
        self.assertEqual([v.text for v in chart.iterfind(".//c:val//c:v", NS)], ["81.5", "79"])
        self.assertIn("ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx", native.names)
        rid = slide.find(".//c:chart", NS).get("{%s}id" % NS["r"])
        rels = native.xml("ppt/slides/_rels/slide1.xml.rels")
        self.assertEqual([r.get("Target") for r in rels if r.get("Id") == rid], ["../charts/chart1.xml"])

    def test_pictures_are_embedded_once(self):
        deck = Deck(self)
        deck.write("images/fig.png", png_bytes((400, 200)), binary=True)
        jpeg = io.BytesIO()
        Image.new("RGB", (10, 10), (0, 90, 200)).save(jpeg, "JPEG")
        data = base64.b64encode(jpeg.getvalue()).decode()
        deck.write("svg_output/slide_01.svg", svg(f"""
          <defs><clipPath id="round"><rect x="100" y="100" width="400" height="100" rx="12"/></clipPath></defs>
          <image href="../images/fig.png" x="100" y="100" width="400" height="400"/>
          <image href="../images/fig.png" x="600" y="100" width="200" height="100" clip-path="url(#round)"/>
          <image href="data:image/jpeg;base64,{data}" x="900" y="100" width="100" height="100" opacity="0.5"/>"""))
        package = deck.export()
        media = sorted(n for n in package.names if n.startswith("ppt/media/"))
        self.assertEqual(media, ["ppt/media/image1.png", "ppt/media/image2.jpeg"])
        pictures = package.slides()[0].findall(".//p:pic", NS)
        self.assertEqual(len(pictures), 3)
        meet = pictures[0].find(".//a:xfrm", NS)
        self.assertEqual(meet.find("a:off", NS).attrib, {"x": str(100 * 9525), "y": str(200 * 9525)})
        self.assertEqual(meet.find("a:ext", NS).attrib, {"cx": str(400 * 9525), "cy": str(200 * 9525)})
        self.assertEqual(pictures[1].find(".//a:prstGeom", NS).get("prst"), "rect")
        self.assertIsNotNone(pictures[2].find(".//a:alphaModFix", NS))

    def test_notes_reach_the_notes_pages(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", svg('<text x="1" y="40">one</text>'))
        deck.write("svg_output/slide_02.svg", svg('<text x="1" y="40">two</text>'))
        deck.write("notes/slide_02.md", "## Results\n\nThe **gain** is large.\n- second point\n")
        package = deck.export("--with-notes")
        self.assertEqual([n for n in package.names if n.startswith("ppt/notesSlides/notesSlide")],
                         ["ppt/notesSlides/notesSlide2.xml"])
        notes = package.xml("ppt/notesSlides/notesSlide2.xml")
        self.assertEqual(package.slide_texts(notes), ["Results", "The gain is large.", "• second point"])
        self.assertIn("ppt/notesMasters/notesMaster1.xml", package.names)
        silent = deck.export("--no-notes", name="silent.pptx")
        self.assertFalse(any(n.startswith("ppt/notesSlides/") for n in silent.names))

    def test_what_cannot_be_carried_stops_the_export(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", svg('<text x="1" y="40">ok</text>'))
        deck.write("svg_output/slide_02.svg", svg(
            '<foreignObject width="9" height="9"><p xmlns="http://www.w3.org/1999/xhtml">x</p></foreignObject>'
            '<text x="1" y="40" textLength="200">kept</text>'))
        result = deck.export(expect=1)
        self.assertIn("slide_02.svg: <foreignObject>（第 1 行）", result.stderr)
        self.assertIn("textLength", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(deck.folder, "output", "deck.pptx")))
        forced = deck.export("--enable-dangerous-nonconforming-svg-export")
        self.assertEqual(forced.slide_texts(forced.slides()[1]), ["kept"])

    def test_a_spec_lock_holds_the_canvas_unless_quick(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", svg('<text x="1" y="40">wide</text>', view_box="0 0 1920 1080"))
        deck.write("spec_lock.md", "- canvas: 1280x720\n")
        self.assertIn("spec_lock.md", deck.export(expect=1).stderr)
        self.assertEqual(len(deck.export("--quick-generate").slides()), 1)

    def test_every_part_is_typed_and_every_relationship_resolves(self):
        deck = Deck(self)
        deck.write("images/fig.png", png_bytes(), binary=True)
        for number, body in enumerate((SHAPES, TEXT, NATIVE), start=1):
            deck.write(f"svg_output/slide_0{number}.svg", body)
        deck.write("svg_output/slide_04.svg", svg('<image href="../images/fig.png" width="40" height="20"/>'))
        deck.write("notes/slide_01.md", "hello")
        package = deck.export("--native-charts-and-tables")
        types = package.xml("[Content_Types].xml")
        overrides = {o.get("PartName") for o in types}
        defaults = {d.get("Extension") for d in types if d.get("Extension")}
        for name in package.names:
            if name.endswith(".rels"):
                folder = os.path.dirname(os.path.dirname(name))
                for rel in package.xml(name):
                    target = os.path.normpath(os.path.join(folder, rel.get("Target"))).lstrip("/")
                    self.assertIn(target, package.names, f"{name} -> {rel.get('Target')}")
            self.assertTrue("/" + name in overrides or name.rsplit(".", 1)[-1] in defaults, name)
            if name.endswith(".xml") or name.endswith(".rels"):
                package.xml(name)

    def test_impress_shows_every_title_bullet_table_and_formula(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", TEXT)
        deck.write("svg_output/slide_02.svg", NATIVE)
        package = deck.export("--native-charts-and-tables")
        with tempfile.TemporaryDirectory() as folder:
            text = re.sub(r"\s+", "", package.pdf_text(folder))
        for expected in ("图神经网络 & Results", "First bullet", "Second emphasis bullet", "Source: paper, 2024",
                         "Benchmarks", "GCN", "83", "Accuracy", "Cora"):
            self.assertIn(re.sub(r"\s+", "", expected), text)
        self.assertIn("L=", text, "the block equation is drawn as a formula")


if __name__ == "__main__":
    unittest.main()
