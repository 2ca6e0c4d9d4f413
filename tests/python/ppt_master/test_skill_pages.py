"""The slide skill's templates and components: each converts with no blocking finding, and all its text survives."""

import json
import os
import re
import subprocess
import tempfile
import time
import unittest

from lxml import etree

from .support import NS, Deck

SKILL = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "resources", "agent", "skills",
                                     "zelmar-slides"))
SVG = "{http://www.w3.org/2000/svg}"


def pages():
    out = []
    for folder in ("templates", "components"):
        for name in sorted(os.listdir(os.path.join(SKILL, folder))):
            out.append(os.path.join(SKILL, folder, name))
    return out


def squeeze(text):
    return re.sub(r"\s+", "", text)


def page_lines(path):
    """(line text, holds an inline formula) for every line outside native groups, previews included."""
    root = etree.parse(path).getroot()
    out = []
    for text in root.iter(SVG + "text"):
        if any(a.get("data-pptx-replace-with") for a in text.iterancestors()):
            continue
        spans = [s for s in text if s.tag == SVG + "tspan" and (s.get("x") is not None or s.get("dy") is not None)]
        for line in spans or [text]:
            value = squeeze("".join(line.itertext()))
            if value:
                out.append((value, any(s.get("data-pptx-inline-formula") for s in line.iter())))
    return out


class SkillPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deck = Deck()
        cls.names = []
        for number, path in enumerate(pages(), start=1):
            name = "slide_%02d.svg" % number
            with open(path, encoding="utf-8") as stream:
                cls.deck.write(f"svg_output/{name}", stream.read())
            cls.names.append((name, path))

    @classmethod
    def tearDownClass(cls):
        cls.deck.remove()

    def test_the_skill_holds_its_eight_templates_and_seventeen_components(self):
        templates = sorted(os.listdir(os.path.join(SKILL, "templates")))
        components = sorted(os.listdir(os.path.join(SKILL, "components")))
        self.assertEqual((len(templates), templates[0], templates[-1]), (8, "01_hero_cover.svg", "08_conclusions_outlook.svg"))
        self.assertEqual((len(components), components[0], components[-1]),
                         (17, "00_micro_widgets_and_icons.svg", "16_venn_set_decomposition.svg"))

    def test_no_page_has_a_blocking_finding(self):
        result = self.deck.run("svg_quality_checker.py", self.deck.folder, "--quick-generate", "--canonical-authoring",
                               "--stage", "final", "--json")
        report = json.loads(result.stdout)
        self.assertEqual(report["categories"]["blocking"]["count"], 0,
                         [f for f in report["files"] if f["errors"]])
        self.assertEqual(len(report["files"]), 25)
        self.assertGreaterEqual(report["carrier_receipt"]["native_objects"]["formulas"], 4)

    def test_every_line_of_every_page_is_editable_text(self):
        package = self.deck.export("--native-charts-and-tables")
        slides = package.slides()
        self.assertEqual(len(slides), 25)
        for (name, path), slide in zip(self.names, slides):
            readable = etree.fromstring(etree.tostring(slide))
            for choice in readable.iterfind(".//mc:Choice", NS):
                choice.getparent().remove(choice)
            text = squeeze("".join("".join(p.itertext()) for p in readable.iterfind(".//a:p", NS)))
            for line, _ in page_lines(path):
                with self.subTest(page=os.path.basename(path), line=line):
                    self.assertIn(line, text)
            self.assertEqual(slide.findall(".//p:pic", NS), [], "no page is a picture")

    def test_impress_shows_every_title_and_bullet(self):
        package = self.deck.export("--native-charts-and-tables", name="impress.pptx")
        with tempfile.TemporaryDirectory() as folder:
            pdf = squeeze(package.pdf_text(folder))
        for name, path in self.names:
            for line, has_formula in page_lines(path):
                if has_formula:
                    continue
                with self.subTest(page=os.path.basename(path), line=line):
                    self.assertIn(line, pdf)


class Speed(unittest.TestCase):
    def test_exporting_thirty_pages_takes_less_than_rendering_them(self):
        deck = Deck(self)
        sources = pages()
        for number in range(30):
            with open(sources[number % len(sources)], encoding="utf-8") as stream:
                deck.write("svg_output/slide_%02d.svg" % (number + 1), stream.read())
        started = time.monotonic()
        deck.export("--native-charts-and-tables")
        exporting = time.monotonic() - started
        started = time.monotonic()
        for name in sorted(os.listdir(os.path.join(deck.folder, "svg_output"))):
            subprocess.run(["rsvg-convert", "-w", "1280", "-o", os.path.join(deck.folder, "page.png"),
                            os.path.join(deck.folder, "svg_output", name)], check=True, capture_output=True)
        rendering = time.monotonic() - started
        self.assertLess(exporting, rendering)


if __name__ == "__main__":
    unittest.main()
