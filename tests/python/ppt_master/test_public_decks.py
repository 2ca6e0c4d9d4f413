"""Presentations made by other office suites: imported, checked and exported again in round-trip mode."""

import json
import os
import re
import unittest
import zipfile
from xml.sax.saxutils import unescape

from lxml import etree

from .support import NS, Deck, Package

FIXTURES = os.path.join(os.path.dirname(__file__), "fixtures")
KEPT = re.compile(r"ppt/(slideMasters|slideLayouts|theme)/[^/]+\.xml$")

# file, slides, a text that must reach the pages, whether a chart of the source must come back as a chart
DECKS = [
    ("SampleShow.pptx", 2, "Especially in a different font like Arial Black at 16 point!", False),
    ("WithMaster.pptx", 2, None, False),
    ("layouts.pptx", 10, "Level 9", False),
    ("shapes.pptx", 6, "Cloud", False),
    ("table_test.pptx", 1, None, False),
    ("with_japanese.pptx", 1, None, False),
    # A bar chart comes back as a chart; a radar chart, which the import does not read, leaves the slide importable.
    ("chart-slide-bg.pptx", 1, None, True),
    ("radar-chart.pptx", 1, None, False),
]


def squeeze(text):
    return re.sub(r"\s+", "", text)


def source_texts(path):
    """The text runs of every slide of a package, in slide order."""
    archive = zipfile.ZipFile(path)
    names = sorted((n for n in archive.namelist() if re.fullmatch(r"ppt/slides/slide\d+\.xml", n)),
                   key=lambda n: int(re.findall(r"\d+", n)[0]))
    return [squeeze(unescape(t)) for n in names
            for t in re.findall(r"<a:t>([^<]*)</a:t>", archive.read(n).decode("utf-8")) if t.strip()]


def page_text(folder):
    text = ""
    for name in sorted(os.listdir(folder)):
        root = etree.parse(os.path.join(folder, name)).getroot()
        text += "".join(root.itertext())
    return squeeze(text)


class PublicDecks(unittest.TestCase):
    def test_import_check_and_round_trip(self):
        for name, slide_count, sample, chart in DECKS:
            with self.subTest(deck=name):
                deck = Deck(self)
                source = os.path.join(FIXTURES, name)
                result = deck.run("pptx_to_svg.py", source, "-o", deck.folder, "--roundtrip")
                self.assertEqual(result.returncode, 0, result.stderr)
                flat = os.path.join(deck.folder, "authoring-svg-flat")
                self.assertEqual(len(os.listdir(flat)), slide_count)
                pages = page_text(flat)
                for text in source_texts(source):
                    self.assertIn(text, pages)
                if sample:
                    self.assertIn(squeeze(sample), pages)
                checker = deck.run("svg_quality_checker.py", deck.folder, "--roundtrip", "--json")
                report = json.loads(checker.stdout)
                self.assertEqual(report["categories"]["blocking"]["count"], 0,
                                 [f["errors"] for f in report["files"] if f["errors"]])
                exported = deck.export("--roundtrip", "--with-notes")
                original = Package(source)
                kept = sorted(n for n in original.names if KEPT.match(n))
                self.assertEqual(sorted(n for n in exported.names if KEPT.match(n)), kept)
                self.assertTrue(all(exported.zip.read(n) == original.zip.read(n) for n in kept))
                self.assertEqual(len(exported.slides()), slide_count)
                words = squeeze("".join("".join(s.itertext()) for s in exported.slides()))
                for text in source_texts(source):
                    self.assertIn(text, words)
                if chart:
                    self.assertIsNotNone(exported.slides()[0].find(".//c:chart", NS))
                presentation = exported.xml("ppt/presentation.xml")
                self.assertEqual(len(presentation.findall(".//p:sldId", NS)), slide_count)


if __name__ == "__main__":
    unittest.main()
