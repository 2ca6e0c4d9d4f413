"""The quality checker's report: its shape, the blocking rules of the converter, and the deck's locked canvas."""

import json
import os
import unittest

from .support import Deck, svg

CLEAN = svg("""<text x="64" y="96" font-size="36">Title</text>
  <text x="64" y="160" font-size="20">Rate <tspan data-pptx-inline-formula="\\beta">β</tspan></text>
  <g data-pptx-replace-with="formula" data-pptx-bounds="64 200 400 80"><metadata>{"latex": "a^2+b^2"}</metadata></g>
  <g data-pptx-replace-with="table" data-pptx-native-authority="json" data-pptx-bounds="64 300 400 200">
    <metadata>{"rows": [["a", "b"]]}</metadata></g>""")


class Checker(unittest.TestCase):
    def check(self, deck, *flags, target=None):
        report_path = os.path.join(deck.folder, "validation", "svg_quality_report.json")
        result = deck.run("svg_quality_checker.py", target or deck.folder, *flags, "--json", "--json-output",
                          report_path)
        with open(report_path, encoding="utf-8") as stream:
            report = json.load(stream)
        self.assertEqual(json.loads(result.stdout), report)
        return result.returncode, report

    def test_clean_deck_reports_its_native_objects(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", CLEAN)
        code, report = self.check(deck, "--quick-generate", "--canonical-authoring", "--stage", "final")
        self.assertEqual(code, 0)
        self.assertEqual(report["categories"]["blocking"]["count"], 0)
        self.assertEqual(report["carrier_receipt"]["native_objects"]["formulas"], 2)
        self.assertEqual(report["carrier_receipt"]["native_objects"]["tables"], 1)
        self.assertEqual(report["files"], [{"file": "svg_output/slide_01.svg", "errors": [], "warnings": []}])
        self.assertIsInstance(report["project_issues"], dict)

    def test_unsupported_markup_is_blocking_and_named(self):
        deck = Deck(self)
        deck.write("images/broken.png", "not a picture")
        deck.write("slides/p1.svg", svg("""
          <defs><filter id="glow"><feGaussianBlur stdDeviation="3"/></filter>
            <filter id="drop"><feDropShadow dx="2" dy="2"/></filter>
            <pattern id="dots" width="4" height="4"><circle r="1"/></pattern></defs>
          <foreignObject width="10" height="10"><div xmlns="http://www.w3.org/1999/xhtml">x</div></foreignObject>
          <rect id="a" width="10" height="10" filter="url(#glow)"/>
          <rect id="b" width="10" height="10" filter="url(#drop)"/>
          <rect id="c" width="10" height="10" fill="url(#dots)"/>
          <rect id="d" width="10" height="10" style="filter: blur(2px)"/>
          <rect id="ok" width="10" height="10" style="filter: drop-shadow(2px 2px 4px rgba(0,0,0,.3))"/>
          <style>.soft { filter: url(#glow); }</style><rect id="e" class="soft" width="10" height="10"/>
          <text x="1" y="20" dominant-baseline="middle">a</text>
          <text x="1 9 17" y="40">abc</text>
          <text x="1" y="60"><textPath href="#a">curve</textPath></text>
          <image href="https://example.org/x.png" width="5" height="5"/>
          <image href="data:image/jpg;base64,AAAA" width="5" height="5"/>
          <image href="../images/missing.png" width="5" height="5"/>
          <image href="pic.webp" width="5" height="5"/>
          <image href="../images/broken.png" width="5" height="5"/>
          <g clip-path="url(#c)"><rect width="4" height="4"/></g>
          <g data-pptx-replace-with="formula" data-pptx-bounds="1 1 9 9"><metadata>{"latex": "\\\\frac{a}"}</metadata></g>
          <g data-pptx-replace-with="chart" data-pptx-native-authority="json"><metadata>{"type": "radar"}</metadata></g>
        """))
        code, report = self.check(deck, "--quick-generate", "--canonical-authoring", "--stage", "final",
                                  target=os.path.join(deck.folder, "slides"))
        self.assertEqual(code, 1)
        errors = report["files"][0]["errors"]
        self.assertEqual(report["files"][0]["file"], "slides/p1.svg")
        expected = ["<foreignObject>", 'rect id="a"', 'rect id="b"', 'rect id="c"', 'rect id="d"', 'rect id="e"',
                    "dominant-baseline", "逐字 x", "<textPath>", "远程图片", "image/jpg", "找不到图片文件", "WebP",
                    "clip-path 只能用于", "图片文件损坏", "块级公式的 LaTeX", "chart 数据无法生成原生图表"]
        for fragment in expected:
            with self.subTest(fragment=fragment):
                self.assertTrue(any(fragment in e for e in errors), fragment)
        self.assertFalse(any('id="ok"' in e for e in errors))
        self.assertFalse(any("<div>" in e for e in errors))
        self.assertEqual(report["categories"]["blocking"]["count"], len(errors))

    def test_authoring_warnings_do_not_block(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", svg('<text x="10" y="40" font-size="9">small</text>'
                                                   '<text x="1400" y="40">off</text>', view_box="0 0 1280 720"))
        deck.write("svg_output/slide_02.svg", '<svg xmlns="http://www.w3.org/2000/svg"><text y="5">x</text></svg>')
        code, report = self.check(deck, "--quick-generate", "--canonical-authoring", "--stage", "final")
        self.assertEqual(code, 0)
        warnings = [w for f in report["files"] for w in f["warnings"]]
        self.assertTrue(any("9px" in w for w in warnings))
        self.assertTrue(any("画布之外" in w for w in warnings))
        self.assertTrue(any("viewBox" in w for w in warnings))
        _, imported = self.check(deck, "--roundtrip")
        self.assertEqual([w for f in imported["files"] for w in f["warnings"]], [],
                         "pages imported from a presentation are not held to the authoring rules")

    def test_spec_lock_is_enforced_unless_quick(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", svg('<text x="10" y="40" font-family="Comic Sans MS">x</text>',
                                                   view_box="0 0 1920 1080"))
        deck.write("spec_lock.md", "# Lock\n- canvas: 1280x720\n- fonts: Inter, Noto Sans SC\n- palette: #16324F\n")
        code, report = self.check(deck, "--canonical-authoring", "--stage", "final")
        messages = [(i["severity"], i["message"]) for i in report["project_issues"]["spec_lock"]]
        self.assertEqual(code, 1)
        self.assertEqual(messages[0][0], "error")
        self.assertIn("1920×1080", messages[0][1])
        self.assertIn("Comic Sans MS", messages[1][1])
        _, quick = self.check(deck, "--quick-generate", "--canonical-authoring", "--stage", "final")
        self.assertEqual(quick["project_issues"]["spec_lock"], [])

    def test_empty_deck_is_a_project_error(self):
        deck = Deck(self)
        code, report = self.check(deck, "--roundtrip")
        self.assertEqual(code, 1)
        self.assertEqual(report["project_issues"]["deck"][0]["severity"], "error")
        self.assertEqual(report["files"], [])

    def test_hidden_and_draft_slides_are_not_checked(self):
        deck = Deck(self)
        deck.write("svg_output/slide_01.svg", CLEAN)
        deck.write("svg_output/_draft.svg", svg("<foreignObject/>"))
        deck.write("svg_output/slide_02.svg", svg("<foreignObject/>"))
        deck.write("deck.json", '{"hiddenSlides": ["svg_output/slide_02.svg"]}')
        code, report = self.check(deck, "--quick-generate")
        self.assertEqual((code, [f["file"] for f in report["files"]]), (0, ["svg_output/slide_01.svg"]))


if __name__ == "__main__":
    unittest.main()
