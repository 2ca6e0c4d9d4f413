"""Descriptive statistics, the six tests, the regression line, error bars and the curves against scipy and numpy."""

import math
import unittest

import numpy as np
from matplotlib import pyplot as plt
from scipy import stats

from orvanta_plots import run_job
from orvanta_plots.kinds_curves import kaplan_meier, roc_pr_curve
from orvanta_plots.program import _nerith_analyze
from orvanta_plots.settings import read_settings

from .fixtures import plot_request, trial_table

TOLERANCE = 1e-9


def payload_of(request):
    reply = run_job(request)
    if reply["type"] != "result":
        raise AssertionError(reply["message"])
    return reply["payload"]


class TestsAgainstScipyTest(unittest.TestCase):
    def setUp(self):
        self.df = trial_table()

    def groups(self, x, y):
        return [self.df.loc[self.df[x] == key, y].to_numpy(float) for key in dict.fromkeys(self.df[x])]

    def assert_matches(self, row, statistic, p_value):
        self.assertLess(abs(row["pValue"] - p_value), TOLERANCE)
        self.assertEqual(row["statistic"], round(statistic, 4))
        self.assertEqual(row["significant"], p_value < 0.05)

    def test_two_group_tests(self):
        payload = payload_of(plot_request("violin_box", xColumn="site", inferentialTests=["welch_t", "mann_whitney"]))
        welch, mann = payload["inferentialTests"]
        a, b = self.groups("site", "response")
        t = stats.ttest_ind(a, b, equal_var=False)
        self.assert_matches(welch, t.statistic, t.pvalue)
        pooled = ((a.size - 1) * a.var(ddof=1) + (b.size - 1) * b.var(ddof=1)) / (a.size + b.size - 2)
        self.assertEqual(welch["effectSize"], round((a.mean() - b.mean()) / math.sqrt(pooled), 4))
        self.assertIn("Cohen's d = ", welch["summary"])
        self.assertEqual(welch["testName"], "Welch's t-test")
        self.assertEqual(welch["comparison"], "response: North (n=18), South (n=18)")
        u = stats.mannwhitneyu(a, b, alternative="two-sided")
        self.assert_matches(mann, u.statistic, u.pvalue)
        self.assertNotIn("effectSize", mann)

    def test_many_group_tests(self):
        payload = payload_of(plot_request("raincloud", inferentialTests=["anova", "kruskal_wallis", "anova"]))
        anova, kruskal = payload["inferentialTests"]
        samples = self.groups("arm", "response")
        f = stats.f_oneway(*samples)
        self.assert_matches(anova, f.statistic, f.pvalue)
        h = stats.kruskal(*samples)
        self.assert_matches(kruskal, h.statistic, h.pvalue)
        self.assertEqual(anova["summary"], f"statistic = {f.statistic:.4g}, p = {f.pvalue:.4g}")

    def test_correlations_and_regression_line(self):
        payload = payload_of(plot_request("scatter_reg", inferentialTests=["pearson", "spearman"]))
        pearson, spearman = payload["inferentialTests"]
        x, y = self.df["biomarker"].to_numpy(), self.df["response"].to_numpy()
        r = stats.pearsonr(x, y)
        self.assert_matches(pearson, r[0], r[1])
        rho = stats.spearmanr(x, y)
        self.assert_matches(spearman, rho[0], rho[1])
        self.assertEqual(pearson["comparison"], "biomarker vs response (n=36)")

        result, fig = _nerith_analyze(self.df, read_settings(plot_request("scatter_reg")))
        try:
            line = next(line for line in fig.axes[0].lines if len(line.get_xdata()) == 60)
            fit = stats.linregress(x, y)
            expected = fit.intercept + fit.slope * np.asarray(line.get_xdata())
            self.assertLess(np.max(np.abs(np.asarray(line.get_ydata()) - expected)), TOLERANCE)
            self.assertEqual(line.get_label(), f"r={fit.rvalue:.2f}, p={fit.pvalue:.2g}")
        finally:
            plt.close(fig)

    def test_descriptive_statistics(self):
        payload = payload_of(plot_request("bar"))
        rows = {row["column"]: row for row in payload["descriptiveStats"]}
        self.assertNotIn("arm", rows)
        values = self.df["response"].to_numpy(float)
        q25, q75 = np.quantile(values, [0.25, 0.75])
        expected = {"n": 36, "missing": 0, "mean": values.mean(), "std": values.std(ddof=1),
                    "median": np.median(values), "q25": q25, "q75": q75, "iqr": q75 - q25,
                    "min": values.min(), "max": values.max()}
        for key, value in expected.items():
            self.assertLess(abs(rows["response"][key] - round(value, 4)), TOLERANCE, key)

    def test_error_bars_in_the_plot_summary(self):
        summary = payload_of(plot_request("bar"))["plotSummary"]
        self.assertEqual(summary["errorBar"], "ci95")
        self.assertEqual(summary["pointCount"], 6)
        point = summary["points"][0]
        values = self.df.loc[(self.df.arm == point["x"]) & (self.df.site == point["group"]), "response"].to_numpy()
        se = values.std(ddof=1) / math.sqrt(values.size)
        self.assertLess(abs(point["error"] - se * stats.t.ppf(0.975, values.size - 1)), TOLERANCE)
        self.assertLess(abs(point["mean"] - values.mean()), TOLERANCE)
        self.assertEqual((point["metric"], point["n"]), ("response", values.size))

    def test_single_value_has_no_standard_deviation(self):
        payload = payload_of({"type": "analyze_and_plot", "format": "csv", "plotKind": "bar",
                              "textData": "k,v,w\na,1,\nb,2,5\n"})
        rows = {row["column"]: row for row in payload["descriptiveStats"]}
        self.assertIsNone(rows["w"]["std"])
        self.assertEqual(rows["w"]["missing"], 1)


class CurvesTest(unittest.TestCase):
    def test_auc_is_the_mann_whitney_probability_whatever_the_row_order(self):
        rng = np.random.default_rng(5)
        truth = np.r_[np.ones(25), np.zeros(35)]
        scores = np.round(truth * 0.7 + rng.normal(0, 0.5, truth.size), 1)  # one decimal: many ties
        u = stats.mannwhitneyu(scores[truth == 1], scores[truth == 0]).statistic
        for order in (np.arange(truth.size), rng.permutation(truth.size), np.argsort(-truth, kind="stable")):
            auc = roc_pr_curve(truth[order], scores[order])[2]
            self.assertLess(abs(auc - u / (25 * 35)), TOLERANCE)

    def test_constant_scores_are_no_better_than_chance(self):
        truth = np.array([1, 1, 0, 0, 0])
        _, _, auc, _, _, ap = roc_pr_curve(truth, np.full(5, 0.3))
        self.assertEqual(auc, 0.5)
        self.assertAlmostEqual(ap, 0.4)

    def test_average_precision_steps_over_distinct_scores(self):
        _, _, _, recall, precision, ap = roc_pr_curve(np.array([1, 0, 1, 0]), np.array([0.9, 0.9, 0.5, 0.1]))
        self.assertEqual(list(recall), [0.5, 1.0, 1.0])
        self.assertAlmostEqual(ap, 0.5 * 0.5 + 0.5 * 2 / 3, places=12)

    def test_product_limit_and_greenwood(self):
        steps, survival, errors, censored = kaplan_meier(np.array([1, 2, 2, 3, 4.0]), np.array([1, 1, 0, 1, 0]))
        self.assertEqual(list(steps), [0, 1, 2, 3])
        np.testing.assert_allclose(survival, [1, 0.8, 0.6, 0.3], atol=TOLERANCE)
        self.assertAlmostEqual(errors[1], math.sqrt(0.8 ** 2 / 20), places=12)
        self.assertEqual([t for t, _ in censored], [2.0, 4.0])
        np.testing.assert_allclose([s for _, s in censored], [0.6, 0.3], atol=TOLERANCE)


if __name__ == "__main__":
    unittest.main()
