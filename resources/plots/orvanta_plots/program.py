"""The analysis program: checks and types the table, computes the statistics, draws the plot kind and judges its
layout; and the run of a custom script against the same loader and house style."""

from matplotlib import pyplot as plt

from .analysis import choose_columns, column_types, describe_table, prepare_table
from .drawing import Plot
from .export import export_figure, save_figure_files
from .inference import run_tests
from .kinds_curves import draw_kaplan_meier, draw_roc_pr
from .kinds_means import (draw_area, draw_bar, draw_bar_stacked, draw_dual_axis, draw_line_err, draw_pie_donut,
                          draw_radar)
from .kinds_measures import (draw_bland_altman, draw_confusion_matrix, draw_contour, draw_forest, draw_heatmap,
                             draw_raincloud, draw_scatter_reg, draw_violin_box, draw_volcano)
from .kinds_sets import draw_chord, draw_upset, draw_venn
from .latex import booktabs_table
from .layout import layout_diagnostics
from .loader import _nerith_load_dataframe
from .settings import NERITH_PALETTES, check_settings
from .style import _nerith_multipanel, apply_house_style, figure_size, new_figure

KIND_DRAWERS = {
    "bar": draw_bar, "bar_stacked": draw_bar_stacked, "line_err": draw_line_err, "area": draw_area,
    "dual_axis": draw_dual_axis, "pie_donut": draw_pie_donut, "scatter_reg": draw_scatter_reg,
    "violin_box": draw_violin_box, "raincloud": draw_raincloud, "heatmap": draw_heatmap,
    "confusion_matrix": draw_confusion_matrix, "roc_pr": draw_roc_pr, "forest": draw_forest,
    "kaplan_meier": draw_kaplan_meier, "volcano": draw_volcano, "bland_altman": draw_bland_altman,
    "radar": draw_radar, "contour": draw_contour, "upset": draw_upset, "venn": draw_venn, "chord": draw_chord,
}


def _nerith_analyze(df, settings):
    """The statistics of a built-in plot and its drawn figure: (result fields, figure)."""
    df = prepare_table(df)
    check_settings(settings)
    kind = settings["plotKind"]
    numeric = column_types(df, settings["yColumns"])
    columns_info, stats = describe_table(df, numeric)
    columns = choose_columns(df, kind, settings, numeric)
    tests = run_tests(df, kind, columns, settings["inferentialTests"])
    table = booktabs_table(df, columns, settings["caption"])
    apply_house_style(settings["theme"])
    fig = new_figure(kind, settings["columnWidthMm"], settings["theme"])
    plot = Plot(df, kind, columns, settings, fig)
    KIND_DRAWERS[kind](plot)
    result = {
        "columns": columns_info,
        "rowCount": int(len(df)),
        "descriptiveStats": stats,
        "inferentialTests": tests,
        "latexBooktabsTable": table,
        "layoutDiagnostics": layout_diagnostics(fig),
    }
    if plot.summary is not None:
        result["plotSummary"] = plot.summary
    return result, fig


def custom_namespace(df, theme, column_width_mm):
    """What a custom script finds preloaded: the table, the theme, the palettes, the loader, the export helpers and
    the multi-panel helper."""
    apply_house_style(theme)
    plt.rcParams["figure.figsize"] = figure_size("custom", column_width_mm, theme)
    plt.rcParams["figure.constrained_layout.use"] = True

    def multipanel(rows=1, cols=2, width_mm=183, **options):
        options.setdefault("theme", theme)
        return _nerith_multipanel(rows, cols, width_mm, **options)

    import numpy as np
    import pandas as pd
    return {"__name__": "__nerith_custom__", "df": df, "NERITH_THEME": theme, "NERITH_PALETTES": NERITH_PALETTES,
            "_nerith_multipanel": multipanel, "_nerith_load_dataframe": _nerith_load_dataframe,
            "export_figure": export_figure, "save_figure_files": save_figure_files, "plt": plt, "np": np, "pd": pd}


def run_custom_code(code, namespace):
    """Runs the script and returns its current figure, or None when it left none open."""
    exec(compile(code, "<custom figure script>", "exec"), namespace)
    return plt.gcf() if plt.get_fignums() else None


def custom_result(df, fig):
    result = {"columns": [], "rowCount": int(len(df)), "descriptiveStats": [], "inferentialTests": [],
              "latexBooktabsTable": ""}
    if fig is not None:
        result["layoutDiagnostics"] = layout_diagnostics(fig)
    return result
