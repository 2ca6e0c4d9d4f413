"""What every plot kind draws with: the plot's context, its colours and labels, and the ordering of X values."""

import math

import numpy as np

from .analysis import to_numbers
from .settings import NERITH_PALETTES
from .style import font_sizes


class Plot:
    """One built-in plot being drawn: the table, its chosen columns, the settings and the figure."""

    def __init__(self, df, kind, columns, settings, fig):
        self.df, self.kind, self.columns, self.settings, self.fig = df, kind, columns, settings, fig
        self.colors = NERITH_PALETTES[settings["palette"]]
        self.base_pt, self.title_pt = font_sizes(settings["theme"])
        self.summary = None

    def color(self, index):
        return self.colors[index % len(self.colors)]

    def numbers(self, name):
        return to_numbers(self.df[name])

    def x_label(self, fallback=None):
        return self.settings["xLabel"] or fallback or self.columns.x or "Observation"

    def y_label(self, fallback=None):
        if self.settings["yLabel"]:
            return self.settings["yLabel"]
        if fallback:
            return fallback
        return self.columns.ys[0] if len(self.columns.ys) == 1 else "Value"

    def title(self, ax=None, suffix=""):
        text = self.settings["title"] + suffix
        if ax is None:
            self.fig.suptitle(text, fontweight="bold", fontsize=self.title_pt)
        else:
            ax.set_title(text, fontweight="bold", fontsize=self.title_pt)

    def main_axes(self, **kwargs):
        return self.fig.add_subplot(1, 1, 1, **kwargs)


def is_missing(value):
    return value is None or (isinstance(value, float) and math.isnan(value))


def x_keys(values, numeric):
    """The distinct X values: sorted numbers for a numeric X, else texts in the order they first appear."""
    present = [v for v in values if not is_missing(v)]
    if numeric:
        numbers = sorted({float(v) for v in to_numbers_list(present)})
        return numbers
    return list(dict.fromkeys(str(v) for v in present))


def to_numbers_list(values):
    out = []
    for value in values:
        try:
            number = float(value)
        except (TypeError, ValueError):
            continue
        if math.isfinite(number):
            out.append(number)
    return out


def key_of(value, numeric):
    if is_missing(value):
        return None
    if not numeric:
        return str(value)
    try:
        number = float(value)
    except (TypeError, ValueError):
        return None
    return number if math.isfinite(number) else None


def format_key(key):
    if isinstance(key, float) and key.is_integer():
        return str(int(key))
    return str(key)


def category_ticks(ax, labels, axis="x"):
    positions = np.arange(len(labels))
    if axis == "x":
        ax.set_xticks(positions)
        ax.set_xticklabels(labels, rotation=25 if len(labels) > 6 else 0, ha="right" if len(labels) > 6 else "center")
    else:
        ax.set_yticks(positions)
        ax.set_yticklabels(labels)
    return positions


def legend_if_several(ax, count, **kwargs):
    if count > 1:
        ax.legend(frameon=False, **kwargs)


def finite_pairs(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    keep = np.isfinite(a) & np.isfinite(b)
    return a[keep], b[keep]
