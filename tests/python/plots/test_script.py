"""The reproducible script run by itself writes the figures the worker drew; custom scripts in the worker."""

import ast
import base64
import json
import os
import subprocess
import sys
import tempfile
import unittest

from orvanta_plots import run_job
from orvanta_plots.script import PROGRAM_MODULES, SCRIPT_HEADER, module_source

from .fixtures import csv_text, plot_request, trial_table

PYTHON = sys.executable


def save_script(project, stem, code):
    """Saves the script as the render service does: trailing white space removed, one line feed at the end."""
    path = os.path.join(project, "scripts", f"{stem}.py")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(code.rstrip() + "\n")
    return path


def run_script(path, *args, cwd):
    done = subprocess.run([PYTHON, path, *args], cwd=cwd, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    lines = done.stdout.split("\n")
    return json.loads("\n".join(lines[lines.index("{"):]))  # the script's own output may come first


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


class ReproducibleScriptTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.project = self.temp.name
        os.makedirs(os.path.join(self.project, "data"))
        with open(os.path.join(self.project, "data", "trial.csv"), "w", encoding="utf-8") as handle:
            handle.write(csv_text(trial_table()))

    def tearDown(self):
        self.temp.cleanup()

    def assert_same_files(self, payload, prefix):
        self.assertEqual(read(prefix + ".svg").decode("utf-8"), payload["svgMarkup"])
        self.assertEqual(read(prefix + ".pdf"), base64.b64decode(payload["pdfBase64"]))
        self.assertEqual(read(prefix + ".png"), base64.b64decode(payload["png600DataUrl"].split(",", 1)[1]))

    def test_script_alone_writes_the_same_figures_and_statistics(self):
        for kind, fields in [("bar", {"inferentialTests": ["kruskal_wallis"], "groupColumn": ""}),
                             ("roc_pr", {}), ("raincloud", {"title": "雨云图"}), ("kaplan_meier", {})]:
            with self.subTest(kind=kind):
                payload = run_job(plot_request(kind, dataPath="data/trial.csv", **fields))["payload"]
                code = payload["generatedPythonCode"]
                self.assertTrue(code.startswith(SCRIPT_HEADER))
                script = save_script(self.project, f"fig_{kind}", code)
                printed = run_script(script, cwd=tempfile.gettempdir())
                prefix = os.path.join(self.project, "figures", f"fig_{kind}")
                self.assertEqual(printed["savedFigures"], [prefix + ".png", prefix + ".svg", prefix + ".pdf"])
                self.assert_same_files(payload, prefix)
                for key in ("descriptiveStats", "inferentialTests", "layoutDiagnostics", "latexBooktabsTable"):
                    self.assertEqual(printed[key], payload[key], key)

    def test_dataset_and_output_arguments(self):
        payload = run_job(plot_request("violin_box", dataPath="data/trial.csv"))["payload"]
        script = save_script(self.project, "fig_violin", payload["generatedPythonCode"])
        other = os.path.join(self.project, "other.tsv")
        with open(other, "w", encoding="utf-8") as handle:
            handle.write(csv_text(trial_table().head(12)).replace(",", "\t"))
        printed = run_script(script, other, "--output", "out/violin", cwd=self.project)
        self.assertEqual(printed["rowCount"], 12)
        self.assertTrue(os.path.isfile(os.path.join(self.project, "out", "violin.pdf")))

    def test_help_names_the_product(self):
        payload = run_job(plot_request("area"))["payload"]
        script = save_script(self.project, "fig_area", payload["generatedPythonCode"])
        done = subprocess.run([PYTHON, script, "--help"], capture_output=True, text=True, timeout=120)
        self.assertIn("Reproduce the Velmora Zelmar figure and statistics.", done.stdout)

    def test_built_in_plot_without_data_path_writes_into_the_current_folder(self):
        request = plot_request("venn")
        payload = run_job(request)["payload"]
        script = save_script(self.project, "fig_venn", payload["generatedPythonCode"])
        data = os.path.join(self.project, "sets.csv")
        with open(data, "w", encoding="utf-8") as handle:
            handle.write(request["textData"])
        run_script(script, data, cwd=self.project)
        self.assert_same_files(payload, os.path.join(self.project, "fig_venn"))

    def test_custom_script_is_embedded_and_reproduced(self):
        code = ("fig, axes = _nerith_multipanel(1, 2, width_mm=120)\n"
                "axes[0].plot(df['dose'], df['response'], 'o', color=NERITH_PALETTES['nature'][0])\n"
                "axes[1].hist(df['biomarker'], bins=8)\n"
                "print('rows', len(df), NERITH_THEME.get('palette'))\n")
        request = {"id": "c1", "type": "run_custom_script", "format": "csv", "textData": csv_text(trial_table()),
                   "pythonCode": code, "theme": {"palette": "ieee"}, "dataPath": "data/trial.csv",
                   "outputStem": "fig_custom"}
        payload = run_job(request)["payload"]
        self.assertEqual(payload["stdout"], "rows 36 ieee\n")
        self.assertEqual(payload["latexBooktabsTable"], "")
        self.assertEqual(payload["descriptiveStats"], [])
        self.assertEqual(payload["layoutDiagnostics"]["axesCount"], 2)
        self.assertEqual(payload["layoutDiagnostics"]["figureSizeIn"][0], round(120 / 25.4, 3))
        script = save_script(self.project, "fig_custom", payload["generatedPythonCode"])
        self.assertIn(code.strip(), payload["generatedPythonCode"])
        run_script(script, cwd=self.project)
        self.assert_same_files(payload, os.path.join(self.project, "figures", "fig_custom"))


class CustomScriptTest(unittest.TestCase):
    def test_figures_take_the_column_width_and_helpers_are_preloaded(self):
        code = ("plt.plot([1, 2], [3, 4])\n"
                "print(callable(_nerith_load_dataframe), callable(save_figure_files), sorted(NERITH_PALETTES)[0])\n")
        payload = run_job({"id": "c4", "type": "run_custom_script", "pythonCode": code, "columnWidthMm": 89,
                           "theme": {"height_ratio": 0.75}})["payload"]
        self.assertEqual(payload["stdout"], "True True cell\n")
        self.assertEqual(payload["layoutDiagnostics"]["figureSizeIn"], [round(89 / 25.4, 3), 2.628])

    def test_script_without_figure_returns_no_files(self):
        reply = run_job({"id": "c2", "type": "run_custom_script", "pythonCode": "print(df.shape)",
                         "outputStem": "fig_none"})
        payload = reply["payload"]
        self.assertEqual(payload["stdout"], "(0, 0)\n")
        for key in ("png600DataUrl", "svgMarkup", "pdfBase64", "layoutDiagnostics"):
            self.assertNotIn(key, payload)
        self.assertIn("print(df.shape)", payload["generatedPythonCode"])
        self.assertIs(payload["seabornLoaded"], False)

    def test_failing_script_reports_its_last_error_line_and_output(self):
        reply = run_job({"id": "c3", "type": "run_custom_script",
                         "pythonCode": "print('before')\nimport sys\nprint('warn', file=sys.stderr)\n1 / 0\n"})
        self.assertEqual(reply["type"], "error")
        self.assertEqual(reply["message"], "数据分析或绘图执行出错：ZeroDivisionError: division by zero")
        self.assertEqual((reply["stdout"], reply["stderr"]), ("before\n", "warn\n"))


class ProgramLayoutTest(unittest.TestCase):
    def test_modules_define_each_top_level_name_once(self):
        # The script lays the modules out one after another, so a repeated name would silently replace another.
        owners = {}
        for name in PROGRAM_MODULES:
            for node in ast.parse(module_source(name)).body:
                targets = [node.name] if isinstance(node, (ast.FunctionDef, ast.ClassDef)) else [
                    t.id for t in getattr(node, "targets", []) if isinstance(t, ast.Name)]
                for target in targets:
                    self.assertNotIn(target, owners, f"{target} in {name} and {owners.get(target)}")
                    owners[target] = name


if __name__ == "__main__":
    unittest.main()
