"""Set and flow plot kinds: intersection counts (upset), two- or three-set circles (venn) and a chord diagram."""

import math
from collections import Counter

import numpy as np
from matplotlib.patches import Circle, PathPatch, Wedge
from matplotlib.path import Path

from .drawing import is_missing

UPSET_BARS = 15
CHORD_GAP = 0.045


def memberships(plot):
    """One tuple of booleans per row: whether each set column holds a value above zero."""
    sets = plot.columns.ys
    table = np.column_stack([plot.numbers(c).fillna(0).to_numpy() > 0 for c in sets])
    return sets, [tuple(bool(v) for v in row) for row in table]


def upset_combinations(rows):
    counts = Counter(row for row in rows if any(row))
    ranked = sorted(counts.items(), key=lambda item: (-item[1], -sum(item[0]), item[0]))
    return ranked[:UPSET_BARS]


def draw_upset(plot):
    sets, rows = memberships(plot)
    combos = upset_combinations(rows)
    if not combos:
        raise ValueError("upset needs at least one row that belongs to a set (a value above zero).")
    grid = plot.fig.add_gridspec(2, 2, width_ratios=[1, 3.2], height_ratios=[3, 2])
    bars, dots, sizes = (plot.fig.add_subplot(grid[0, 1]), plot.fig.add_subplot(grid[1, 1]),
                         plot.fig.add_subplot(grid[1, 0]))
    positions = np.arange(len(combos))
    heights = [count for _, count in combos]
    bars.bar(positions, heights, width=0.6, color=plot.color(1))
    for position, height in zip(positions, heights):
        bars.text(position, height, str(height), ha="center", va="bottom", fontsize=plot.base_pt - 2)
    bars.set_xticks([])
    bars.set_xlim(-0.6, len(combos) - 0.4)
    bars.set_ylabel(plot.settings["yLabel"] or "Intersection size")
    _dot_matrix(dots, combos, sets, plot)
    totals = [sum(row[i] for row in rows) for i in range(len(sets))]
    sizes.barh(np.arange(len(sets)), totals, color=plot.color(0), height=0.5)
    sizes.invert_xaxis()
    sizes.set_yticks([])
    sizes.set_ylim(-0.5, len(sets) - 0.5)
    sizes.set_xlabel("Set size")
    plot.title()


def _dot_matrix(ax, combos, sets, plot):
    ax.grid(False)
    for position, (combo, _) in enumerate(combos):
        members = [i for i, inside in enumerate(combo) if inside]
        ax.scatter([position] * len(sets), range(len(sets)), s=22, color="#d4d4d4", zorder=2)
        ax.scatter([position] * len(members), members, s=22, color="#222222", zorder=3)
        if len(members) > 1:
            ax.plot([position, position], [min(members), max(members)], color="#222222", linewidth=1.2)
    ax.set_yticks(range(len(sets)))
    ax.set_yticklabels(sets)
    ax.set_xticks([])
    ax.set_xlim(-0.6, len(combos) - 0.4)
    ax.set_ylim(-0.5, len(sets) - 0.5)
    for side in ("left", "bottom"):
        ax.spines[side].set_visible(False)


VENN_LAYOUT = {
    2: {"centres": [(-0.55, 0.0), (0.55, 0.0)], "label_at": [(-1.2, 1.15), (1.2, 1.15)],
        "regions": {(1, 0): (-0.95, 0.0), (0, 1): (0.95, 0.0), (1, 1): (0.0, 0.0)}},
    3: {"centres": [(-0.55, 0.35), (0.55, 0.35), (0.0, -0.6)], "label_at": [(-1.35, 1.35), (1.35, 1.35), (0.0, -1.85)],
        "regions": {(1, 0, 0): (-0.95, 0.6), (0, 1, 0): (0.95, 0.6), (0, 0, 1): (0.0, -1.05),
                    (1, 1, 0): (0.0, 0.75), (1, 0, 1): (-0.6, -0.3), (0, 1, 1): (0.6, -0.3),
                    (1, 1, 1): (0.0, 0.05)}},
}


def venn_regions(rows, count):
    regions = Counter(tuple(int(v) for v in row[:count]) for row in rows)
    return {key: regions.get(key, 0) for key in VENN_LAYOUT[count]["regions"]}


def draw_venn(plot):
    sets, rows = memberships(plot)
    count = len(sets)
    layout, regions = VENN_LAYOUT[count], venn_regions(rows, count)
    union = sum(regions.values())
    ax = plot.main_axes()
    ax.set_axis_off()
    for i, (centre, label_at) in enumerate(zip(layout["centres"], layout["label_at"])):
        ax.add_patch(Circle(centre, 1.0, facecolor=plot.color(i), alpha=0.3, edgecolor=plot.color(i), linewidth=1.2))
        ax.text(*label_at, sets[i], ha="center", va="center", fontweight="bold", color=plot.color(i))
    for key, position in layout["regions"].items():
        value = regions[key]
        text = f"{value}\n({value / union * 100:.1f}%)" if count == 2 and union else str(value)
        ax.text(*position, text, ha="center", va="center", fontsize=plot.base_pt)
    ax.set_xlim(-2.0, 2.0)
    ax.set_ylim(-2.1, 1.7)
    ax.set_aspect("equal")
    plot.title(ax)


def flow_matrix(plot):
    """Node names and the matrix of flows from row node to column node."""
    columns = plot.columns
    if not columns.matrix:
        source, (target, weight) = columns.x, columns.ys
        names = [str(v) for v in plot.df[source]] + [str(v) for v in plot.df[target]]
        nodes = [n for n in dict.fromkeys(names) if n not in ("nan", "None")]
        index = {name: i for i, name in enumerate(nodes)}
        matrix = np.zeros((len(nodes), len(nodes)))
        for a, b, w in zip(plot.df[source], plot.df[target], plot.numbers(weight)):
            if not (is_missing(a) or is_missing(b) or math.isnan(w)):
                matrix[index[str(a)], index[str(b)]] += w
        return nodes, matrix
    nodes = list(columns.ys)
    if len(plot.df) < len(nodes):
        raise ValueError("chord needs either (source, target, weight) columns or a square numeric flow matrix.")
    matrix = np.column_stack([plot.numbers(c).fillna(0).to_numpy()[:len(nodes)] for c in nodes])
    return nodes, matrix


def _arc_points(start, end, radius, steps=24):
    angles = np.linspace(start, end, steps)
    return np.column_stack([radius * np.cos(angles), radius * np.sin(angles)])


def _ribbon(source_span, target_span, radius):
    a = _arc_points(*source_span, radius)
    b = _arc_points(*target_span, radius)
    vertices = list(a) + [(0, 0), tuple(b[0])] + list(b[1:]) + [(0, 0), tuple(a[0])]
    codes = ([Path.MOVETO] + [Path.LINETO] * (len(a) - 1) + [Path.CURVE3, Path.CURVE3] + [Path.LINETO] * (len(b) - 1)
             + [Path.CURVE3, Path.CURVE3])
    return Path(vertices, codes)


def chord_layout(matrix):
    """(start, end) angle of each node's arc, proportional to its total flow in and out, with a fixed gap."""
    flow = np.where(matrix > 0, matrix, 0)
    np.fill_diagonal(flow, 0)
    totals = flow.sum(axis=0) + flow.sum(axis=1)
    active = [i for i, total in enumerate(totals) if total > 0]
    if len(active) < 2:
        raise ValueError("chord needs at least two nodes with positive flow between them.")
    span = 2 * math.pi - CHORD_GAP * len(active)
    scale = span / totals[active].sum()
    spans, angle = {}, math.pi / 2
    for i in active:
        spans[i] = (angle, angle - totals[i] * scale)
        angle -= totals[i] * scale + CHORD_GAP
    return flow, spans, scale


def draw_chord(plot):
    nodes, matrix = flow_matrix(plot)
    flow, spans, scale = chord_layout(matrix)
    ax = plot.main_axes()
    ax.set_axis_off()
    cursor = {i: start for i, (start, _) in spans.items()}
    for i, (start, end) in spans.items():
        ax.add_patch(Wedge((0, 0), 1.06, math.degrees(end), math.degrees(start), width=0.07,
                           color=plot.color(i)))
        middle = (start + end) / 2
        ax.text(1.18 * math.cos(middle), 1.18 * math.sin(middle), nodes[i], ha="center", va="center",
                fontsize=plot.base_pt - 1)
    for i, j in zip(*np.nonzero(flow)):
        width = flow[i, j] * scale
        source = (cursor[i], cursor[i] - width)
        cursor[i] -= width
        target = (cursor[j], cursor[j] - width)
        cursor[j] -= width
        ax.add_patch(PathPatch(_ribbon(source, target, 0.99), facecolor=plot.color(i), alpha=0.5,
                               edgecolor="none"))
    ax.set_xlim(-1.45, 1.45)
    ax.set_ylim(-1.45, 1.45)
    ax.set_aspect("equal")
    plot.title(ax)
