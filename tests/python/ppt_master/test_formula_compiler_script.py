"""The formula preparation script: prose promotion, marker cleaning, block previews and how files are written."""

import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from . import SCRIPTS

sys.path.insert(0, SCRIPTS)
import ppt_formula_compiler as compiler  # noqa: E402

SCRIPT = os.path.join(SCRIPTS, "ppt_formula_compiler.py")
SVG = "{http://www.w3.org/2000/svg}"
HAS_MATPLOTLIB = importlib.util.find_spec("matplotlib") is not None


def formulas(runs):
    return [(run[1], run[2]) for run in runs or [] if run[0] == "formula"]


class ProseSplitting(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        compiler.load_tool(SCRIPTS)

    def test_table(self):
        cases = [
            ("a^2 + b^2 = c^2", [("a^2", "a²"), ("b^2", "b²"), ("c^2", "c²")]),
            ("E = mc^2", None),
            ("see ./figures/plot.png", None),
            ("x_max grows", [(r"x_{\mathrm{max}}", "xₘₐₓ")]),
            ("x_{ab}", [("x_{ab}", "xab")]),
            (r"$\alpha_1$", [(r"\alpha_1", "α₁")]),
            ("θ_0 is fixed", [(r"\theta_0", "θ₀")]),
            ("costs $5 and $10", None),
            ("pay $5$ now", [("5", "5")]),
            (r"C:\Users\me", None),
            (r"the \alpha rate", [(r"\alpha", "α")]),
            ("https://x.org/a_b^c", None),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                runs = compiler.split_runs(text)
                self.assertEqual(formulas(runs) if runs else None, expected)
                if runs:
                    rebuilt = "".join(run[1] if run[0] == "text" else "<f>" for run in runs)
                    self.assertEqual(rebuilt.count("<f>"), len(expected))

    def test_cleaning(self):
        cases = [(r"{\rm peak}", r"\mathrm{peak}"), (r"\bf {W}", r"\mathbf{W}"), (r"\it x1", r"\mathit{x1}"),
                 (r"$$ \\alpha $$", r"\alpha"), (r"\( a \)", "a"), (r"\[x\]", "x")]
        for raw, clean in cases:
            with self.subTest(raw=raw):
                self.assertEqual(compiler.clean_latex(raw), clean)

    def test_text_preview_has_a_run_per_visible_segment(self):
        drawn = compiler.text_preview(r"\begin{cases} a & b \\ c & d \end{cases}", 28.0, "#000000", "left",
                                      (0, 0, 300, 80), "")
        runs = [span.text for span in drawn]
        self.assertTrue(runs)
        self.assertNotIn(None, runs)
        self.assertNotIn("", runs)
        self.assertEqual(drawn.get("text-anchor"), "start")


SLIDE = """<?xml version="1.0" encoding="UTF-8"?>
<ns0:svg xmlns:ns0="http://www.w3.org/2000/svg" viewBox="0 0 1280 720">
  <ns0:text x="10" y="40">a^2 + b^2 = c^2 at C:\\Users</ns0:text>
  <ns0:text x="10" y="80">Rate <ns0:tspan x="5" data-pptx-inline-formula="$\\\\alpha_t$"> </ns0:tspan> and
    <ns0:tspan data-pptx-inline-formula="\\frac{a}">bad</ns0:tspan></ns0:text>
  <ns0:g data-pptx-replace-with="formula" data-pptx-bounds="10,20,300,80">
    <ns0:metadata type="application/json">{"latex": "{\\\\rm peak} &lt; \\\\frac{a}{b}"}</ns0:metadata>
    <ns0:text>old</ns0:text>
  </ns0:g>
  <ns0:g data-pptx-replace-with="formula"><ns0:metadata>{"latex": "x"}</ns0:metadata></ns0:g>
  <ns0:g data-pptx-replace-with="formula" id="broken"><ns0:metadata>{latex</ns0:metadata></ns0:g>
</ns0:svg>
"""


class Script(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="formula-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def run_script(self, *args, env=None, script=SCRIPT):
        result = subprocess.run([sys.executable, script, *args], capture_output=True, text=True, env=env,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def slide(self, folder, name, text):
        os.makedirs(os.path.join(self.folder, folder), exist_ok=True)
        path = os.path.join(self.folder, folder, name)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(text)
        return path

    def test_a_slide_is_rewritten_with_markers_previews_and_bounds(self):
        path = self.slide("svg_output", "slide_01.svg", SLIDE)
        summary = self.run_script(self.folder, "--ppt-master-scripts", SCRIPTS)
        self.assertEqual(list(summary), ["status", "files_scanned", "files_updated", "formulas_compiled", "warnings"])
        self.assertEqual((summary["files_scanned"], summary["files_updated"], summary["formulas_compiled"]), (1, 1, 1))
        self.assertEqual(summary["warnings"], [
            "slide_01.svg (eq-block-2): missing valid bounds",
            "slide_01.svg (broken): invalid JSON metadata: Expecting property name enclosed in double quotes: "
            "line 1 column 2 (char 1)"])
        with open(path, encoding="utf-8") as stream:
            text = stream.read()
        self.assertTrue(text.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg"'))
        self.assertIn('<![CDATA[{"latex": "\\\\mathrm{peak} < \\\\frac{a}{b}"}]]>', text)
        root = ET.fromstring(text)
        first, second = root.findall(SVG + "text")[:2]
        promoted = [(s.get("data-pptx-inline-formula"), s.text) for s in first.iter(SVG + "tspan")]
        self.assertEqual(promoted, [("a^2", "a²"), ("b^2", "b²"), ("c^2", "c²")])
        self.assertTrue(first.find(SVG + "tspan").tail.startswith(" + "))
        self.assertIn("C:\\Users", "".join(first.itertext()))
        good, bad = second.findall(SVG + "tspan")
        self.assertEqual((good.get("data-pptx-inline-formula"), good.text, good.get("x")), ("\\alpha_t", "αₜ", None))
        self.assertIsNone(bad.get("data-pptx-inline-formula"))
        self.assertEqual(bad.text, "fraca")
        block = root.find(SVG + "g")
        self.assertEqual([block.get(k) for k in ("data-pptx-bounds", "data-pptx-x", "data-pptx-y", "data-pptx-width",
                                                 "data-pptx-height", "id")],
                         ["10 20 300 80", "10", "20", "300", "80", "eq-block-1"])
        drawn = [child for child in block if child.tag != SVG + "metadata"]
        self.assertEqual(len(drawn), 1)
        if HAS_MATPLOTLIB:
            self.assertEqual(drawn[0].tag, SVG + "path")
            self.assertRegex(drawn[0].get("d"), r"^M[\d.]+ [\d.]+.*Z$")
        else:
            self.assertEqual(drawn[0].tag, SVG + "text")
        self.assertEqual([n for n in os.listdir(os.path.dirname(path))], ["slide_01.svg"])

    def test_a_rewritten_slide_keeps_its_mode(self):
        path = self.slide("svg_output", "slide_01.svg", SLIDE)
        os.chmod(path, 0o664)
        self.assertEqual(self.run_script(self.folder)["files_updated"], 1)
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o664)

    def test_second_run_changes_nothing(self):
        self.slide("svg_output", "slide_01.svg", SLIDE)
        self.run_script(self.folder, "--ppt-master-scripts", SCRIPTS)
        again = self.run_script(self.folder, "--ppt-master-scripts", SCRIPTS)
        self.assertEqual(again["files_updated"], 0)

    def test_without_the_tool_and_matplotlib_the_old_preview_stays(self):
        blocker = os.path.join(self.folder, "blocked")
        os.makedirs(os.path.join(blocker, "matplotlib"))
        with open(os.path.join(blocker, "matplotlib", "__init__.py"), "w") as stream:
            stream.write("raise ImportError('not here')\n")
        path = self.slide("svg_output", "slide_01.svg", SLIDE)
        # The engine runs its own copy of the script, away from the converter's folder.
        alone = os.path.join(blocker, "ppt_formula_compiler.py")
        shutil.copy(SCRIPT, alone)
        env = dict(os.environ, PYTHONPATH=blocker)
        summary = self.run_script(self.folder, "--ppt-master-scripts", os.path.join(self.folder, "missing"), env=env,
                                  script=alone)
        self.assertIn("slide_01.svg (eq-block-1): kept existing fallback", summary["warnings"])
        self.assertEqual(summary["formulas_compiled"], 0)
        with open(path, encoding="utf-8") as stream:
            self.assertIn(">old</text>", stream.read())

    def test_file_choice_follows_the_deck(self):
        plain = '<svg xmlns="http://www.w3.org/2000/svg"><text x="1" y="2">a^2</text></svg>'
        self.slide("svg_output", "b.svg", plain)
        self.slide("svg_output", "_draft.svg", plain)
        self.slide("svg_output", "A.svg", plain)
        self.slide("authoring-svg-flat", "r.svg", plain)
        self.assertEqual(self.run_script(self.folder)["files_scanned"], 2)
        self.assertEqual(self.run_script(self.folder, "--slides", "svg_output/B.SVG")["files_scanned"], 1)
        self.slide("sources", "source.pptx", "")
        self.assertEqual(self.run_script(self.folder)["files_scanned"], 1)
        single = self.run_script(os.path.join(self.folder, "svg_output", "b.svg"))
        self.assertEqual(single["files_scanned"], 1)

    def test_unparseable_slide_is_a_warning(self):
        self.slide("svg_output", "s.svg", "<svg xmlns='http://www.w3.org/2000/svg'><text>a^2</svg>")
        summary = self.run_script(self.folder)
        self.assertEqual(summary["files_updated"], 0)
        self.assertTrue(summary["warnings"][0].startswith("s.svg: XML parse error: "))


if __name__ == "__main__":
    unittest.main()
