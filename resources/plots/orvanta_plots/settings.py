"""The fixed vocabulary of the figure program and the settings of one built-in plot request.

Every name here is part of the worker's protocol: plot kinds, error bars, tests and palettes are checked against these
tables, and `read_settings` turns a request's camel-case fields into the trimmed settings the program uses.
"""

import math

PLOT_KINDS = (
    "bar", "bar_stacked", "line_err", "area", "dual_axis", "pie_donut", "scatter_reg", "violin_box", "raincloud",
    "heatmap", "confusion_matrix", "roc_pr", "forest", "kaplan_meier", "volcano", "bland_altman", "radar", "contour",
    "upset", "venn", "chord",
)

ERROR_BARS = ("none", "sd", "se", "ci95")

TEST_NAMES = {
    "welch_t": "Welch's t-test",
    "mann_whitney": "Mann-Whitney U",
    "anova": "One-way ANOVA",
    "kruskal_wallis": "Kruskal-Wallis H",
    "pearson": "Pearson Correlation",
    "spearman": "Spearman Rank Correlation",
}

NERITH_PALETTES = {
    "nerith": ["#ff5500", "#111111", "#2b5c8f", "#008080", "#d97706", "#6b7280"],
    "okabe_ito": ["#0072B2", "#E69F00", "#009E73", "#D55E00", "#CC79A7", "#56B4E9", "#000000"],
    "nature": ["#E64B35", "#4DBBD5", "#00A087", "#3C5488", "#F39B7F", "#8491B4"],
    "science": ["#3B4992", "#EE0000", "#008B45", "#631879", "#008280", "#BB0021", "#5F559B"],
    "cell": ["#0073C2", "#EFC000", "#868686", "#CD534C", "#7AA6DC", "#003C67", "#8F7700"],
    "ieee": ["#00629B", "#FF5500", "#111111", "#5C6670", "#008542", "#BA0C2F"],
    "tol_muted": ["#332288", "#88CCEE", "#44AA99", "#117733", "#999933", "#DDCC77", "#CC6677", "#882255"],
    "viridis": ["#440154", "#414487", "#2A788E", "#22A884", "#7AD151", "#FDE725"],
}

DEFAULT_TITLE = "Scientific Figure"
DEFAULT_CAPTION = "实验结果与统计摘要表"
DEFAULT_STEM = "scientific_figure"

# Kinds whose tables are matrices or memberships rather than a measure per observation.
MATRIX_KINDS = ("heatmap", "confusion_matrix", "upset", "venn", "chord")
UNTESTED_KINDS = ("confusion_matrix", "upset", "venn", "chord")
ERROR_BAR_KINDS = ("bar", "line_err")
GROUPED_KINDS = ("line_err", "bar", "scatter_reg", "area", "roc_pr", "kaplan_meier", "volcano")


def _text(value):
    return value.strip() if isinstance(value, str) else ""


def _finite_number(value):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return None
    return float(value) if math.isfinite(value) else None


def read_settings(request):
    """The settings of a built-in plot from an "analyze_and_plot" request (text values trimmed, defaults filled)."""
    title = _text(request.get("title")) or DEFAULT_TITLE
    y_columns = request.get("yColumns") or []
    tests = request.get("inferentialTests") or []
    theme = request.get("theme")
    return {
        "format": (_text(request.get("format")) or "csv").lower(),
        "plotKind": _text(request.get("plotKind")),
        "xColumn": _text(request.get("xColumn")),
        "yColumns": [_text(c) for c in y_columns if _text(c)],
        "groupColumn": _text(request.get("groupColumn")),
        "errorBar": _text(request.get("errorBar")) or "none",
        "inferentialTests": [_text(t) for t in tests if _text(t)],
        "title": title,
        "xLabel": _text(request.get("xLabel")),
        "yLabel": _text(request.get("yLabel")),
        "palette": _text(request.get("palette")) or "nerith",
        "columnWidthMm": _finite_number(request.get("columnWidthMm")),
        "theme": theme if isinstance(theme, dict) else {},
        "caption": _text(request.get("caption")) or title or DEFAULT_CAPTION,
        "dataPath": _text(request.get("dataPath")),
        "outputStem": _text(request.get("outputStem")) or DEFAULT_STEM,
    }


def check_settings(settings):
    """Fails with the program's message when the kind, error bar or palette is not one it knows."""
    kind = settings["plotKind"]
    if kind not in PLOT_KINDS:
        raise ValueError(f"Unknown built-in plot kind: {kind!r}.")
    if settings["errorBar"] not in ERROR_BARS:
        raise ValueError(f"Unknown error bar: {settings['errorBar']!r}.")
    if settings["palette"] not in NERITH_PALETTES:
        raise ValueError(f"Unknown palette: {settings['palette']!r}.")
    if settings["errorBar"] != "none" and kind not in ERROR_BAR_KINDS:
        raise ValueError("error_bar applies to bar and line_err only.")
    for name in settings["inferentialTests"]:
        if name not in TEST_NAMES:
            raise ValueError(f"Unknown inferential test: {name!r}.")
