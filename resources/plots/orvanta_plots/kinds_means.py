"""Plot kinds built on the mean (or sum) of each measure per X value: bars, lines, areas, two axes, donut, radar."""

import math

import numpy as np
from scipy import stats

from .drawing import category_ticks, format_key, is_missing, key_of, legend_if_several, x_keys

MARKERS = ["o", "s", "^", "D", "v", "P", "X"]
LINE_STYLES = ["-", "--", ":", "-."]
SUMMARY_POINT_LIMIT = 120


class Series:
    """The observations of one metric (within one group) at each X value."""

    def __init__(self, group, metric, cells):
        self.group, self.metric, self.cells = group, metric, cells

    def label(self, several_groups, several_metrics):
        if several_groups and several_metrics:
            return f"{self.group} · {self.metric}"
        return str(self.group) if several_groups else self.metric

    def mean(self, key):
        values = self.cells.get(key)
        return float(np.mean(values)) if values else math.nan


def error_of(values, error_bar):
    n = len(values)
    if error_bar == "none" or n < 2:
        return math.nan
    sd = float(np.std(values, ddof=1))
    if error_bar == "sd":
        return sd
    se = sd / math.sqrt(n)
    return se if error_bar == "se" else se * float(stats.t.ppf(0.975, n - 1))


def mean_series(plot, ys=None):
    """The X keys in drawing order and one series per (group, metric), ordered by group and then metric."""
    df, columns = plot.df, plot.columns
    ys = ys or columns.ys
    numeric_x = columns.x_numeric if columns.x else True
    xs = df[columns.x].tolist() if columns.x else list(range(1, len(df) + 1))
    groups = df[columns.group].tolist() if columns.group else [None] * len(df)
    group_order = list(dict.fromkeys(str(g) for g in groups if not is_missing(g))) if columns.group else [None]
    series = []
    for group in group_order:
        for metric in ys:
            cells = {}
            for x_value, group_value, value in zip(xs, groups, plot.numbers(metric)):
                if columns.group and (is_missing(group_value) or str(group_value) != group):
                    continue
                key = key_of(x_value, numeric_x)
                if key is not None and not math.isnan(value):
                    cells.setdefault(key, []).append(float(value))
            series.append(Series(group, metric, cells))
    keys = [k for k in x_keys(xs, numeric_x) if any(k in s.cells for s in series)]
    return keys, series, numeric_x


def _summary(plot, keys, series):
    error_bar = plot.settings["errorBar"]
    points = []
    for s in series:
        for key in keys:
            values = s.cells.get(key)
            if not values:
                continue
            error = error_of(values, error_bar)
            points.append({"x": format_key(key), "group": s.group, "metric": s.metric, "n": len(values),
                           "mean": float(np.mean(values)), "error": None if math.isnan(error) else error})
    plot.summary = {"errorBar": error_bar, "pointCount": len(points), "points": points[:SUMMARY_POINT_LIMIT]}


def _labels(plot, series):
    several_groups = len({s.group for s in series}) > 1
    several_metrics = len({s.metric for s in series}) > 1
    return [s.label(several_groups, several_metrics) for s in series]


def _errors(s, keys, error_bar):
    errors = [error_of(s.cells.get(k, []), error_bar) for k in keys]
    return None if error_bar == "none" else [0.0 if math.isnan(e) else e for e in errors]


def draw_bar(plot):
    ax = plot.main_axes()
    keys, series, _ = mean_series(plot)
    positions = category_ticks(ax, [format_key(k) for k in keys])
    width = 0.8 / max(len(series), 1)
    for i, (s, label) in enumerate(zip(series, _labels(plot, series))):
        offsets = positions - 0.4 + width * (i + 0.5)
        ax.bar(offsets, [s.mean(k) for k in keys], width=width, color=plot.color(i), edgecolor="#222222",
               linewidth=0.6, label=label, yerr=_errors(s, keys, plot.settings["errorBar"]), capsize=2.5,
               error_kw={"elinewidth": 0.8, "ecolor": "#222222"})
    _finish_mean_axes(plot, ax, len(series))
    _summary(plot, keys, series)


def draw_line_err(plot):
    ax = plot.main_axes()
    keys, series, numeric_x = mean_series(plot)
    positions = keys if numeric_x else category_ticks(ax, [format_key(k) for k in keys])
    colors = len(plot.colors)
    for i, (s, label) in enumerate(zip(series, _labels(plot, series))):
        present = [(p, k) for p, k in zip(positions, keys) if k in s.cells]
        ax.errorbar([p for p, _ in present], [s.mean(k) for _, k in present],
                    yerr=_errors(s, [k for _, k in present], plot.settings["errorBar"]),
                    color=plot.color(i), marker=MARKERS[i % len(MARKERS)],
                    linestyle=LINE_STYLES[(i // colors) % len(LINE_STYLES)], linewidth=1.4, markersize=4.5,
                    capsize=2.5, elinewidth=0.8, label=label)
    _finish_mean_axes(plot, ax, len(series))
    _summary(plot, keys, series)


def _finish_mean_axes(plot, ax, count, x_fallback=None, y_fallback=None):
    ax.set_xlabel(plot.x_label(x_fallback))
    ax.set_ylabel(plot.y_label(y_fallback))
    plot.title(ax)
    legend_if_several(ax, count)


def draw_bar_stacked(plot):
    ax = plot.main_axes()
    keys, series, _ = mean_series(plot)
    positions = category_ticks(ax, [format_key(k) for k in keys])
    up, down = np.zeros(len(keys)), np.zeros(len(keys))
    for i, s in enumerate(series):
        means = np.nan_to_num(np.array([s.mean(k) for k in keys]))
        bottoms = np.where(means >= 0, up, down)
        ax.bar(positions, means, bottom=bottoms, width=0.66, color=plot.color(i), edgecolor="white",
               linewidth=0.8, label=s.metric)
        up, down = np.where(means >= 0, up + means, up), np.where(means < 0, down + means, down)
    ax.axhline(0, color="#444444", linewidth=0.6)
    ax.set_xlabel(plot.settings["xLabel"] or "Category")
    ax.set_ylabel(plot.settings["yLabel"] or "Total Value")
    plot.title(ax)
    ax.legend(frameon=False, ncol=min(4, len(series)), loc="upper left", bbox_to_anchor=(0, -0.18))


def draw_area(plot):
    ax = plot.main_axes()
    keys, series, numeric_x = mean_series(plot)
    positions = keys if numeric_x else category_ticks(ax, [format_key(k) for k in keys])
    for i, (s, label) in enumerate(zip(series, _labels(plot, series))):
        present = [(p, k) for p, k in zip(positions, keys) if k in s.cells]
        positions_i, means = [p for p, _ in present], [s.mean(k) for _, k in present]
        ax.fill_between(positions_i, 0, means, color=plot.color(i), alpha=0.28, linewidth=0)
        ax.plot(positions_i, means, color=plot.color(i), linewidth=1.4, label=label)
    _finish_mean_axes(plot, ax, len(series))


def draw_dual_axis(plot):
    ax = plot.main_axes()
    keys, series, numeric_x = mean_series(plot, plot.columns.ys[:2])
    positions = keys if numeric_x else category_ticks(ax, [format_key(k) for k in keys])
    right = ax.twinx()
    right.spines["right"].set_visible(True)
    right.grid(False)
    handles = []
    for i, (axis, s, style, marker) in enumerate(zip((ax, right), series, ("-", "--"), ("o", "s"))):
        color = plot.color(i)
        handles += axis.plot(positions, [s.mean(k) for k in keys], color=color, linestyle=style, marker=marker,
                             linewidth=1.4, markersize=4.5, label=s.metric)
        axis.set_ylabel(s.metric if not (i == 0 and plot.settings["yLabel"]) else plot.settings["yLabel"],
                        color=color)
        axis.tick_params(axis="y", colors=color)
    ax.set_xlabel(plot.x_label())
    plot.title(ax)
    ax.legend(handles, [h.get_label() for h in handles], frameon=False, loc="upper left")


def _pie_slices(plot):
    keys, series, _ = mean_series(plot, plot.columns.ys[:1])
    sums = [(format_key(k), float(np.sum(series[0].cells.get(k, [])))) for k in keys]
    slices = [(label, value) for label, value in sums if value > 0]
    if not slices:
        raise ValueError("pie_donut requires positive numeric values.")
    if len(slices) > 8:
        ranked = sorted(slices, key=lambda item: -item[1])
        slices = ranked[:7] + [("Other", sum(value for _, value in ranked[7:]))]
    return slices


def draw_pie_donut(plot):
    ax = plot.main_axes()
    ax.grid(False)
    slices = _pie_slices(plot)
    values = [value for _, value in slices]
    total = sum(values)
    wedges, _, _ = ax.pie(values, startangle=90, counterclock=False, colors=[plot.color(i) for i in range(len(values))],
                          wedgeprops={"width": 0.44, "edgecolor": "white", "linewidth": 1.0},
                          autopct=lambda share: f"{share:.1f}%" if share >= 5 else "", pctdistance=0.78,
                          textprops={"fontsize": plot.base_pt - 1, "color": "white"})
    ax.text(0, 0.08, "Total", ha="center", va="center", fontsize=plot.base_pt)
    ax.text(0, -0.12, f"{total:.4g}", ha="center", va="center", fontsize=plot.base_pt + 1, fontweight="bold")
    ax.legend(wedges, [f"{label} ({value / total * 100:.1f}%)" for label, value in slices], frameon=False,
              loc="center left", bbox_to_anchor=(1.0, 0.5))
    ax.set_aspect("equal")
    plot.title(ax)


def _radar_rows(plot):
    ys = plot.columns.ys
    if plot.columns.x:
        keys, series, _ = mean_series(plot)
        by_metric = {s.metric: s for s in series}
        rows = [(format_key(k), [by_metric[m].mean(k) for m in ys]) for k in keys[:8]]
    else:
        table = np.column_stack([plot.numbers(m).to_numpy() for m in ys])
        rows = [(f"Row {i + 1}", list(table[i])) for i in range(min(6, len(table)))]
    return rows


def draw_radar(plot):
    ys = plot.columns.ys
    rows = _radar_rows(plot)
    matrix = np.array([values for _, values in rows], dtype=float)
    maxima = np.nanmax(matrix, axis=0)
    suffix = ""
    if np.nanmax(maxima) > 3 * np.nanmin(maxima):
        low, high = np.nanmin(matrix, axis=0), maxima
        span = np.where(high - low > 0, high - low, 1.0)
        matrix = (matrix - low) / span
        suffix = " (min-max normalized)"
    ax = plot.main_axes(polar=True)
    angles = np.linspace(0, 2 * np.pi, len(ys), endpoint=False)
    closed = np.append(angles, angles[0])
    for i, ((label, _), values) in enumerate(zip(rows, matrix)):
        ring = np.append(values, values[0])
        ax.plot(closed, ring, color=plot.color(i), linewidth=1.3, label=label)
        ax.fill(closed, ring, color=plot.color(i), alpha=0.12)
    ax.set_xticks(angles)
    ax.set_xticklabels(ys)
    plot.title(ax, suffix)
    ax.legend(frameon=False, loc="upper left", bbox_to_anchor=(1.08, 1.0))
