"""Each layout check fired by a figure planted with its fault (over points and over bars for the data checks), and
left quiet by a clean one."""

import unittest

import numpy as np
from matplotlib import pyplot as plt

from orvanta_plots.layout import layout_diagnostics


def figure(width=6.0, height=4.0):
    return plt.figure(figsize=(width, height), dpi=150)


def crowded_ticks():
    fig = figure(4, 3)
    ax = fig.add_subplot()
    ax.bar(range(10), np.arange(10) + 1)
    ax.set_xticks(range(10))
    ax.set_xticklabels([f"treatment group {i}" for i in range(10)])
    return fig


def colliding_titles():
    fig = figure()
    left, right = fig.subplots(1, 2)
    fig.subplots_adjust(wspace=0.0)
    left.set_title("A rather long title for the left panel")
    right.set_title("Another long title for the right panel")
    return fig


def stacked_axis_labels():
    fig = figure()
    first = fig.add_axes([0.15, 0.2, 0.7, 0.7])
    second = fig.add_axes([0.15, 0.2, 0.7, 0.7], frameon=False)
    first.set_xlabel("Time since enrolment (days)")
    second.set_xlabel("Time since enrolment (days)")
    return fig


def overlapping_texts():
    fig = figure()
    ax = fig.add_subplot()
    ax.plot([0, 1], [0, 1])
    ax.text(0.2, 0.8, "first note", transform=ax.transAxes)
    ax.text(0.22, 0.8, "second note", transform=ax.transAxes)
    return fig


def legend_over_text():
    fig = figure()
    ax = fig.add_subplot()
    ax.plot([0, 1], [1, 0], label="a series with a long name")
    ax.legend(loc="upper left")
    ax.text(0.03, 0.95, "n = 120 patients", transform=ax.transAxes, va="top")
    return fig


def colorbar_on_a_label():
    fig = figure()
    left, right = fig.subplots(1, 2)
    fig.subplots_adjust(wspace=0.45)
    image = left.imshow(np.arange(16).reshape(4, 4))
    right.plot([0, 1], [0, 1])
    right.set_ylabel("Response amplitude (mV)")
    fig.draw_without_rendering()
    label = right.yaxis.label.get_window_extent()
    x0, y0 = fig.transFigure.inverted().transform((label.x0, label.y0))
    cax = fig.add_axes([x0 - 0.005, y0, 0.03, 0.4])
    fig.colorbar(image, cax=cax)
    return fig


def text_on_the_data():
    fig = figure()
    ax = fig.add_subplot()
    x = np.linspace(0, 10, 50)
    ax.plot(x, x)
    ax.text(5, 5, "crossing the line", ha="center", va="center")
    return fig


def legend_on_the_points():
    fig = figure()
    ax = fig.add_subplot()
    points = np.random.default_rng(1).normal(0, 1, (200, 2))
    ax.scatter(points[:, 0], points[:, 1], s=4, label="all observations")
    ax.set_xlim(-4, 4)
    ax.set_ylim(-4, 4)
    ax.legend(loc="center", fontsize=12, markerscale=3)
    return fig


def text_on_a_bar():
    fig = figure()
    ax = fig.add_subplot()
    ax.bar([0, 1, 2], [3, 5, 4])
    ax.text(1, 2.5, "mid-bar note", ha="center")
    return fig


def legend_on_the_bars():
    fig = figure()
    ax = fig.add_subplot()
    ax.bar(range(6), [5, 5, 5, 5, 5, 5], label="equal heights")
    ax.legend(loc="center", fontsize=16)
    return fig


def text_into_the_neighbour():
    fig = figure()
    left, right = fig.subplots(1, 2)
    left.text(0.9, 0.5, "a note that runs on far to the right", transform=left.transAxes)
    right.plot([0, 1], [0, 1])
    return fig


def tiny_text():
    fig = figure(7.2, 4)
    ax = fig.add_subplot()
    ax.plot([0, 1], [0, 1])
    ax.text(0.1, 0.1, "footnote", fontsize=3.5)
    return fig


PLANTED = [
    (crowded_ticks, "XTICK_OVERLAP", "warning"),
    (colliding_titles, "TITLE_OVERLAP", "error"),
    (stacked_axis_labels, "AXIS_LABEL_OVERLAP", "error"),
    (overlapping_texts, "ANNOTATION_OVERLAP", "warning"),
    (legend_over_text, "LEGEND_ANNOTATION_OVERLAP", "warning"),
    (colorbar_on_a_label, "COLORBAR_CROWDED", "warning"),
    (text_on_the_data, "ANNOTATION_DATA_OVERLAP", "warning"),
    (legend_on_the_points, "LEGEND_DATA_OVERLAP", "warning"),
    (text_on_a_bar, "ANNOTATION_DATA_OVERLAP", "warning"),
    (legend_on_the_bars, "LEGEND_DATA_OVERLAP", "warning"),
    (text_into_the_neighbour, "ARTIST_CLIPPED", "warning"),
    (tiny_text, "FONT_TOO_SMALL", "warning"),
]


class LayoutChecksTest(unittest.TestCase):
    def tearDown(self):
        plt.close("all")

    def test_each_planted_fault_is_found(self):
        for make, code, severity in PLANTED:
            with self.subTest(code=code):
                report = layout_diagnostics(make())
                issues = [issue for issue in report["issues"] if issue["code"] == code]
                self.assertTrue(issues, report["issues"])
                self.assertFalse(report["passed"])
                self.assertEqual(report["issueCount"], len(report["issues"]))
                self.assertEqual(issues[0]["severity"], severity)
                self.assertTrue(issues[0]["elements"])
                self.assertRegex(issues[0]["message"], r"[\u4e00-\u9fff]")

    def test_crowded_ticks_report_once_per_axes(self):
        report = layout_diagnostics(crowded_ticks())
        self.assertEqual([i["code"] for i in report["issues"]].count("XTICK_OVERLAP"), 1)

    def test_font_size_is_scaled_to_a_double_column(self):
        fig = figure(14.4, 4)
        ax = fig.add_subplot()
        ax.set_title("wide", fontsize=9)
        ax.tick_params(labelsize=9)
        report = layout_diagnostics(fig)
        self.assertEqual(report["minFontPt"], 4.5)  # 9 pt at half size
        self.assertEqual(report["figureSizeIn"], [14.4, 4.0])

    def test_clean_figure_passes(self):
        fig = plt.figure(figsize=(6, 4), dpi=150, layout="constrained")
        ax = fig.add_subplot()
        ax.plot([0, 1, 2], [2, 1, 3], label="series")
        ax.set_title("Clean")
        ax.set_xlabel("x")
        ax.legend(loc="upper left", bbox_to_anchor=(1, 1))
        report = layout_diagnostics(fig)
        self.assertEqual((report["passed"], report["issueCount"], report["axesCount"]), (True, 0, 1))

    def test_at_most_twelve_issues(self):
        fig = figure()
        ax = fig.add_subplot()
        for i in range(20):
            ax.text(0.5, 0.5, f"note {i}", transform=ax.transAxes)
        report = layout_diagnostics(fig)
        self.assertEqual(report["issueCount"], 12)

    def test_figure_that_cannot_be_drawn_reports_no_issue(self):
        fig = figure()
        fig.add_subplot().text(0.5, 0.5, r"$\undefinedmacro$")
        report = layout_diagnostics(fig)
        self.assertEqual((report["passed"], report["issues"]), (True, []))


if __name__ == "__main__":
    unittest.main()
