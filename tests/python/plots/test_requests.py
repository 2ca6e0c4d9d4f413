"""What a request may ask: column choice, the rules and their messages, and the drawn details the rules fix."""

import unittest

from matplotlib import pyplot as plt

from orvanta_plots import run_job
from orvanta_plots.kinds_measures import is_ratio_scale
from orvanta_plots.program import _nerith_analyze
from orvanta_plots.settings import read_settings

from .fixtures import csv_text, forest_table, plot_request

FAILURE = "数据分析或绘图执行出错：ValueError: "


def csv_request(kind, text, **fields):
    request = {"id": "job_t", "type": "analyze_and_plot", "format": "csv", "textData": text, "plotKind": kind}
    request.update(fields)
    return request


def drawn(request):
    """The result and the drawn figure of a request, for looking at what was drawn."""
    from orvanta_plots.loader import _nerith_load_dataframe
    settings = read_settings(request)
    return _nerith_analyze(_nerith_load_dataframe("csv", request["textData"]), settings)


class MessagesTest(unittest.TestCase):
    CASES = [
        (plot_request("bar", plotKind="pie"), "Unknown built-in plot kind: 'pie'."),
        (plot_request("bar", errorBar="iqr"), "Unknown error bar: 'iqr'."),
        (plot_request("bar", palette="rainbow"), "Unknown palette: 'rainbow'."),
        (plot_request("area", errorBar="sd"), "error_bar applies to bar and line_err only."),
        (plot_request("bar", inferentialTests=["chi2"]), "Unknown inferential test: 'chi2'."),
        (plot_request("pie_donut", groupColumn="site"),
         "group_column is unavailable for pie_donut; use x_column for grouping."),
        (plot_request("bar", yColumns=["weight"]), "Unknown column 'weight'. Available columns: arm, site, dose,"),
        (plot_request("violin_box", inferentialTests=["welch_t"]),
         "Welch's t-test requires exactly two groups in 'arm'."),
        (plot_request("violin_box", xColumn="site", inferentialTests=["anova"]),
         "One-way ANOVA requires at least three groups in 'site'."),
        (plot_request("bar", inferentialTests=["anova"]),
         "One-way ANOVA uses x_column as the grouping factor; leave group_column empty."),
        (plot_request("bland_altman", inferentialTests=["pearson"], yColumns=["method_a"]),
         "bland_altman needs two numeric measurement columns (method_a, method_b)."),
        (plot_request("dual_axis", yColumns=["response"]), "dual_axis needs two numeric Y columns"),
        (plot_request("radar", yColumns=["response", "z"]), "radar needs at least three numeric Y columns"),
        (plot_request("scatter_reg", yColumns=["response", "z"]),
         "scatter_reg needs a numeric X and exactly one Y column."),
        (plot_request("bar", yColumns=["y_pred"]), "Y column 'y_pred' has no usable numeric measure."),
        (plot_request("bar", xColumn="site"), "group_column and x_column must differ."),
        (plot_request("bar", yColumns=["response", "response"]), "Y columns must be distinct."),
        (plot_request("forest", yColumns=["HR"]), "forest needs a study column as X"),
        (plot_request("roc_pr", yColumns=["dose", "score_a"]), "roc_pr needs a truth column of 0 and 1"),
        (csv_request("contour", "x,y\n1,2\n2,1\n3,4\n4,3\n"), "2D density contour needs at least 5 valid (x, y) rows."),
        (csv_request("pie_donut", "k,v\na,-1\nb,0\n"), "pie_donut requires positive numeric values."),
        (csv_request("heatmap", "a,b\n1,2\n"), "heatmap has no defined correlation"),
        (csv_request("chord", "a,b\n0,0\n0,0\n"), "chord needs at least two nodes with positive flow"),
        (csv_request("upset", "k,a\nx,1\n"), "upset needs at least two membership columns"),
        (csv_request("confusion_matrix", "note\nhello\n"), "confusion_matrix needs either"),
        (csv_request("scatter_reg", "x,y\n1,2\n1,3\n"), "scatter_reg needs a series with at least two distinct X"),
        (csv_request("bar", " a ,a\n1,2\n"), "Column names must be unique after trimming whitespace."),
        (csv_request("bar", "a,b\n"), "The dataset contains no observations."),
        (csv_request("bar", ""), "A dataset is required for a built-in plot."),
        (csv_request("scatter_reg", "x,y\n1,2\n2,2\n", inferentialTests=["pearson"]),
         "Pearson Correlation requires at least three complete pairs with variation in both columns."),
        (csv_request("violin_box", "g,v\na,1\na,2\nb,3\n", inferentialTests=["mann_whitney"]),
         "Mann-Whitney U requires at least two observations in every group of 'g'."),
        (csv_request("bar", "g,v\na,1\na,1\nb,1\nb,1\n", inferentialTests=["welch_t"]),
         "Welch's t-test is undefined for these observations."),
        ({"id": "x", "type": "analyze_and_plot", "format": "xlsx", "binaryData": b"not a zip", "plotKind": "bar"},
         "The input is not an .xlsx workbook. Export legacy .xls data as .xlsx or CSV."),
    ]

    def test_each_rule_fails_with_its_message(self):
        for request, message in self.CASES:
            with self.subTest(message=message):
                reply = run_job(request)
                self.assertEqual(reply["type"], "error")
                self.assertEqual(reply["phase"], "execution")
                self.assertTrue(reply["message"].startswith(FAILURE + message), reply["message"])
                self.assertIn("Traceback", reply["traceback"])
        self.assertEqual(plt.get_fignums(), [])

    def test_unknown_job_type(self):
        reply = run_job({"id": 3, "type": "render"})
        self.assertEqual((reply["id"], reply["type"]), (3, "error"))
        self.assertIn("Unknown figure job type: 'render'.", reply["message"])


class ColumnChoiceTest(unittest.TestCase):
    def test_mostly_numeric_text_column_counts_as_numeric(self):
        payload = run_job(csv_request("bar", "arm,dose\na,10\nb,20\nc,unknown\n"))["payload"]
        dose = next(c for c in payload["columns"] if c["name"] == "dose")
        self.assertEqual((dose["dtype"], dose["isNumeric"], dose["nonNullCount"]), ("object", True, 3))
        self.assertEqual(payload["descriptiveStats"][0]["missing"], 1)
        table = csv_request("bar", "arm,label,v\na,10,1\nb,x,2\nc,y,3\n")
        self.assertFalse(run_job(table)["payload"]["columns"][1]["isNumeric"])

    def test_defaults_pick_text_x_and_numeric_ys(self):
        result, fig = drawn(plot_request("bar", xColumn="", yColumns=[], groupColumn="", errorBar="none"))
        plt.close(fig)
        self.assertEqual([p["x"] for p in result["plotSummary"]["points"][:3]], ["Control", "Low", "High"])
        self.assertEqual({p["metric"] for p in result["plotSummary"]["points"]}, {"dose", "response", "biomarker"})

    def test_pie_keeps_the_largest_seven_and_other(self):
        text = "k,v\n" + "".join(f"c{i},{i + 1}\n" for i in range(10))
        result, fig = drawn(csv_request("pie_donut", text))
        labels = [t.get_text() for t in fig.axes[0].get_legend().get_texts()]
        plt.close(fig)
        self.assertEqual(len(labels), 8)
        self.assertTrue(labels[0].startswith("c9 ("))
        self.assertTrue(labels[-1].startswith("Other ("))
        self.assertIn("(10.9%)", labels[-1])  # 1+2+3 of 55

    def test_forest_null_line_follows_the_scale(self):
        ratio = plot_request("forest")
        difference = forest_table().rename(columns={"HR": "score"})
        difference["ci_low"] -= 1.0
        cases = [(ratio, 1.0), (plot_request("forest", textData=csv_text(difference), yColumns=["score", "ci_low",
                                                                                                 "ci_high"]), 0.0)]
        for request, null in cases:
            result, fig = drawn(request)
            dashed = [line for line in fig.axes[0].lines if line.get_linestyle() == "--"]
            plt.close(fig)
            self.assertEqual(list(dashed[0].get_xdata()), [null, null])

    def test_ratio_scale_is_read_from_whole_words(self):
        for name, expected in [("HR", True), ("odds_ratio", True), ("log OR", True), ("hazardRatio", True),
                               ("RR (95%)", True), ("score", False), ("correlation", False), ("error", False),
                               ("hours", False)]:
            self.assertEqual(is_ratio_scale(name), expected, name)

    def test_distribution_kinds_keep_the_category_names(self):
        for kind in ("violin_box", "raincloud"):
            result, fig = drawn(plot_request(kind))
            labels = [t.get_text() for t in fig.axes[0].get_xticklabels()]
            plt.close(fig)
            self.assertEqual(labels, ["Control", "Low", "High"], kind)

    def test_line_joins_the_x_values_each_series_has(self):
        result, fig = drawn(plot_request("line_err"))
        lines = [line for line in fig.axes[0].lines if line.get_marker() in ("o", "s")]
        plt.close(fig)
        self.assertEqual([list(line.get_xdata()) for line in lines], [[10.0, 40.0], [20.0, 80.0]])

    def test_radar_normalises_columns_of_different_scale(self):
        result, fig = drawn(plot_request("radar"))
        title = fig.axes[0].get_title()
        plt.close(fig)
        self.assertTrue(title.endswith(" (min-max normalized)"))

    def test_booktabs_raw_and_summary_tables(self):
        raw = run_job(plot_request("forest", caption="Hazard ratios & 95% CI"))["payload"]["latexBooktabsTable"]
        self.assertIn(r"\caption{Hazard ratios \& 95\% CI}", raw)
        self.assertIn(r"\begin{tabular}{lrrr}", raw)
        self.assertIn(r"\textbf{study} & \textbf{HR} & \textbf{ci\_low} & \textbf{ci\_high} \\", raw)
        self.assertIn(r"Lee 2019 & 0.82 & 0.61 & 1.1 \\", raw)
        summary = run_job(plot_request("bar"))["payload"]["latexBooktabsTable"]
        self.assertIn(r"\textbf{Metric} & \textbf{n} & \textbf{Mean $\pm$ SD}", summary)
        self.assertIn(r"\caption{Scientific Figure}", summary)
        self.assertRegex(summary, r"response & 36 & [\d.]+ \$\\pm\$ [\d.]+ & [\d.]+ \[[\d.]+\] & ")

    def test_theme_sets_size_and_fonts(self):
        theme = {"column_width_mm": 88.9, "height_ratio": 0.75, "base_font_pt": 7}
        diagnostics = run_job(plot_request("area", theme=theme))["payload"]["layoutDiagnostics"]
        self.assertEqual(diagnostics["figureSizeIn"], [3.5, 2.625])
        self.assertEqual(diagnostics["minFontPt"], 6.0)
        wide = run_job(plot_request("roc_pr", columnWidthMm=400))["payload"]["layoutDiagnostics"]
        self.assertEqual(wide["figureSizeIn"], [9.5, 4.75])

    def test_chinese_labels_draw_with_a_cjk_face(self):
        payload = run_job(plot_request("bar", title="剂量反应", xLabel="组别"))["payload"]
        self.assertNotIn("missing from current font", payload["stderr"])
        self.assertIn("剂量反应", payload["svgMarkup"])
        import base64
        self.assertRegex(base64.b64decode(payload["pdfBase64"]), rb"/BaseFont /\w+\+Noto\w*CJK")


if __name__ == "__main__":
    unittest.main()
