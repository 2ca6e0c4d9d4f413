"""Import and round-trip export, the notes split and the folder check."""

import json
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from . import SCRIPTS
from .support import NS, SOFFICE, Deck, Package, svg

MATH = "http://schemas.openxmlformats.org/officeDocument/2006/math"
KEPT = re.compile(r"ppt/(slideMasters|slideLayouts|theme)/[^/]+\.xml$")


def equations(package):
    return sum(len(slide.findall(".//m:oMath", {"m": MATH})) for slide in package.slides())


def slide_words(package):
    return [" ".join(package.slide_texts(s)) for s in package.slides()]


class RoundTrip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="roundtrip-test-")
        deck = os.path.join(cls.folder, "made")
        os.makedirs(os.path.join(deck, "svg_output"))
        os.makedirs(os.path.join(deck, "notes"))
        pages = [
            '<rect width="1280" height="720" fill="#0B1F33"/><text x="80" y="200" font-size="56" fill="#FFFFFF">'
            "Graph explanations</text><text x=\"80\" y=\"260\" font-size=\"24\" fill=\"#A9C6E8\">Lab meeting  2024</text>",
            '<text x="64" y="96" font-size="40">Method</text><text x="64" y="200" font-size="24">'
            '<tspan x="64" dy="0">Message passing</tspan><tspan x="64" dy="36">Attention weights</tspan></text>'
            '<rect x="700" y="150" width="400" height="300" rx="20" fill="#E07A3F"/>'
            '<g data-pptx-replace-with="table" data-pptx-native-authority="json" data-pptx-bounds="64 420 560 160">'
            '<metadata type="application/json">{"rows": [["Model", "Acc"], ["GCN", "81.5"]]}</metadata>'
            '<rect x="64" y="420" width="560" height="160" fill="#EEF2F6"/></g>'
            '<g data-pptx-replace-with="formula" data-pptx-bounds="700 480 500 80"><metadata type="application/json">'
            '{"latex": "\\\\frac{1}{n}\\\\sum_{i} e_i^2"}</metadata><text x="950" y="530">1/n Σ eᵢ²</text></g>'
            '<text x="700" y="640" font-size="24">Rate <tspan data-pptx-inline-formula="\\alpha_t">αₜ</tspan> decays</text>'
            '<g data-pptx-replace-with="chart" data-pptx-native-authority="json" data-pptx-bounds="700 40 500 100">'
            '<metadata type="application/json">{"type": "bar", "categories": ["Cora", "PubMed"], "series": '
            '[{"name": "GCN", "values": [81.5, 79.0]}]}</metadata><rect x="700" y="40" width="500" height="100"/></g>',
        ]
        for number, body in enumerate(pages, start=1):
            with open(os.path.join(deck, "svg_output", f"slide_0{number}.svg"), "w", encoding="utf-8") as stream:
                stream.write(svg(body))
        with open(os.path.join(deck, "notes", "slide_02.md"), "w", encoding="utf-8") as stream:
            stream.write("Explain the two steps.\n")
        ours = os.path.join(cls.folder, "ours.pptx")
        subprocess.run([sys.executable, os.path.join(SCRIPTS, "svg_to_pptx.py"), deck, "-o", ours,
                        "--native-charts-and-tables"], check=True, capture_output=True)
        subprocess.run([SOFFICE, "--headless", "--convert-to", "pptx", "--outdir", os.path.join(cls.folder, "lo"),
                        ours], check=True, capture_output=True, timeout=180, env=dict(os.environ, HOME=cls.folder))
        cls.source = os.path.join(cls.folder, "lo", "ours.pptx")
        cls.ours = ours

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def test_import_then_export_keeps_masters_layouts_and_text(self):
        deck = Deck(self)
        result = deck.run("pptx_to_svg.py", self.source, "-o", deck.folder, "--roundtrip")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(os.path.join(deck.folder, "authoring-svg-flat"))),
                         ["slide_01.svg", "slide_02.svg"])
        with open(os.path.join(deck.folder, "analysis", "roundtrip_manifest.json"), encoding="utf-8") as stream:
            manifest = json.load(stream)
        self.assertEqual([s["svg"] for s in manifest["slides"]], ["slide_01.svg", "slide_02.svg"])
        self.assertTrue(os.path.isfile(os.path.join(deck.folder, "sources", "source.pptx")))
        with open(os.path.join(deck.folder, "notes", "slide_02.md"), encoding="utf-8") as stream:
            self.assertEqual(stream.read().strip(), "Explain the two steps.")
        checker = deck.run("svg_quality_checker.py", deck.folder, "--roundtrip", "--json")
        self.assertEqual(json.loads(checker.stdout)["categories"]["blocking"]["count"], 0, checker.stdout)
        exported = deck.export("--roundtrip", "--with-notes")
        source = Package(self.source)
        kept = sorted(n for n in source.names if KEPT.match(n))
        self.assertTrue(kept)
        self.assertEqual(sorted(n for n in exported.names if KEPT.match(n)), kept)
        for name in kept:
            self.assertEqual(exported.zip.read(name), source.zip.read(name), name)
        self.assertEqual(slide_words(exported), slide_words(source))
        tables = exported.xml("ppt/slides/slide2.xml").findall(".//a:tbl", NS)
        self.assertEqual(len(tables), 1, "the source's table goes back out as a table")
        chart = next(r for r in exported.xml("ppt/slides/_rels/slide2.xml.rels") if r.get("Type").endswith("/chart"))
        values = exported.xml(posixpath.normpath("ppt/slides/" + chart.get("Target"))).iterfind(".//c:val//c:v", NS)
        self.assertEqual([v.text for v in values], ["81.5", "79"], "the source's chart goes back out as a chart")
        self.assertGreater(equations(source), 0)
        self.assertEqual(equations(exported), equations(source), "the source's equations go back out as equations")

    def test_our_own_deck_comes_back_with_every_equation_and_text(self):
        deck = Deck(self)
        self.assertEqual(deck.run("pptx_to_svg.py", self.ours, "-o", deck.folder, "--roundtrip").returncode, 0)
        exported = deck.export("--roundtrip")
        ours = Package(self.ours)
        self.assertEqual(equations(ours), 2)
        self.assertEqual(equations(exported), 2)
        self.assertEqual(slide_words(exported), slide_words(ours))
        self.assertIn("ppt/notesSlides/notesSlide2.xml", exported.names)
        layout_rels = exported.xml("ppt/slides/_rels/slide1.xml.rels")
        self.assertTrue(any("slideLayout" in r.get("Target") for r in layout_rels))

    def test_import_into_the_slide_folder_itself(self):
        deck = Deck(self)
        flat = os.path.join(deck.folder, "authoring-svg-flat")
        self.assertEqual(deck.run("pptx_to_svg.py", self.source, "-o", flat, "--roundtrip").returncode, 0)
        self.assertTrue(os.path.isfile(os.path.join(deck.folder, "analysis", "roundtrip_manifest.json")))
        self.assertTrue(os.path.isfile(os.path.join(flat, "slide_01.svg")))

    def test_a_file_that_is_not_a_presentation_is_refused(self):
        deck = Deck(self)
        path = deck.write("broken.pptx", "not a zip")
        result = deck.run("pptx_to_svg.py", path, "-o", deck.folder, "--roundtrip")
        self.assertEqual(result.returncode, 1)
        self.assertIn("broken.pptx", result.stderr)


class NotesSplit(unittest.TestCase):
    def test_headings_name_slides_by_file_or_position(self):
        deck = Deck(self)
        for name in ("slide_01.svg", "slide_02.svg", "slide_03.svg", "slide_04.svg"):
            deck.write(f"svg_output/{name}", svg("<text>x</text>"))
        deck.write("deck.json", '{"hiddenSlides": ["svg_output/slide_02.svg"]}')
        deck.write("notes/slide_04.md", "old")
        deck.write("notes/total.md", "# Talk\nopening words are dropped\n\n## slide_01 Opening\nHello.\n\n"
                                     "## 2: Method\nSteps.\n\n### 第 3 页\nLast words.\n\n## Appendix\nmore\n")
        result = deck.run("total_md_split.py", deck.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        notes = {}
        for name in sorted(os.listdir(os.path.join(deck.folder, "notes"))):
            with open(os.path.join(deck.folder, "notes", name), encoding="utf-8") as stream:
                notes[name] = stream.read()
        self.assertEqual(notes, {"slide_01.md": "Hello.\n", "slide_03.md": "Steps.\n",
                                 "slide_04.md": "Last words.\n\n## Appendix\nmore\n", "total.md": notes["total.md"]})

    def test_missing_total_is_an_error(self):
        deck = Deck(self)
        self.assertEqual(deck.run("total_md_split.py", deck.folder).returncode, 1)


class FolderCheck(unittest.TestCase):
    def test_intact_folder_passes_and_a_broken_one_does_not(self):
        result = Deck(self).run("attribution_guard.py")
        self.assertEqual(result.returncode, 0, result.stderr)
        copy = tempfile.mkdtemp(prefix="guard-test-")
        self.addCleanup(shutil.rmtree, copy, True)
        folder = os.path.join(copy, "ppt-master")
        shutil.copytree(os.path.dirname(SCRIPTS), folder, ignore=shutil.ignore_patterns("__pycache__"))
        os.remove(os.path.join(folder, "scripts", "pptx_to_svg.py"))
        with open(os.path.join(folder, "scripts", "svg_to_pptx", "slide.py"), "a", encoding="utf-8") as stream:
            stream.write("\ndef broken(:\n")
        broken = subprocess.run([sys.executable, os.path.join(folder, "scripts", "attribution_guard.py")],
                                capture_output=True, text=True, timeout=8)
        self.assertEqual(broken.returncode, 1)
        self.assertIn("scripts/pptx_to_svg.py", broken.stderr)
        self.assertIn("slide.py", broken.stderr)


if __name__ == "__main__":
    unittest.main()
