"""Plot kinds that draw the observations themselves: regression, distributions, matrices, agreement, density,
volcano and forest."""

import re

import numpy as np
import pandas as pd
from scipy import stats

from .drawing import category_ticks, finite_pairs, format_key, is_missing


def draw_scatter_reg(plot):
    ax = plot.main_axes()
    x, y, group = plot.columns.x, plot.columns.ys[0], plot.columns.group
    xs, ys = plot.numbers(x).to_numpy(), plot.numbers(y).to_numpy()
    labels = plot.df[group].tolist() if group else [None] * len(xs)
    order = list(dict.fromkeys(str(g) for g in labels if not is_missing(g))) if group else [None]
    fitted = 0
    for i, name in enumerate(order):
        keep = [(not group) or (not is_missing(g) and str(g) == name) for g in labels]
        a, b = finite_pairs(xs[keep], ys[keep])
        ax.scatter(a, b, s=16, color=plot.color(i), alpha=0.8, edgecolors="white", linewidths=0.4)
        if np.unique(a).size < 2:
            continue
        fitted += 1
        _regression_line(ax, a, b, plot.color(i), name if group else None)
    if not fitted:
        raise ValueError("scatter_reg needs a series with at least two distinct X values.")
    ax.set_xlabel(plot.x_label())
    ax.set_ylabel(plot.y_label())
    plot.title(ax)
    ax.legend(frameon=False)


def regression_band(a, b, grid):
    """The least-squares line over the grid and its 95% confidence band of the mean response (None below 4 points)."""
    fit = stats.linregress(a, b)
    line = fit.intercept + fit.slope * grid
    if a.size < 4:
        return fit, line, None
    residual = b - (fit.intercept + fit.slope * a)
    s = np.sqrt(np.sum(residual ** 2) / (a.size - 2))
    spread = np.sqrt(1.0 / a.size + (grid - a.mean()) ** 2 / np.sum((a - a.mean()) ** 2))
    half = stats.t.ppf(0.975, a.size - 2) * s * spread
    return fit, line, half


def _regression_line(ax, a, b, color, group):
    grid = np.linspace(a.min(), a.max(), 60)
    fit, line, half = regression_band(a, b, grid)
    label = f"r={fit.rvalue:.2f}, p={fit.pvalue:.2g}"
    ax.plot(grid, line, color=color, linewidth=1.4, label=f"{group}: {label}" if group else label)
    if half is not None:
        ax.fill_between(grid, line - half, line + half, color=color, alpha=0.16, linewidth=0)


def distribution_groups(plot):
    """(label, values) per X value and metric, X values in the order they first appear."""
    x, ys = plot.columns.x, plot.columns.ys
    keys = list(dict.fromkeys(str(v) for v in plot.df[x] if not is_missing(v))) if x else [None]
    groups = []
    for key in keys:
        rows = plot.df[x].map(lambda v: not is_missing(v) and str(v) == key) if x else pd.Series(True, plot.df.index)
        for metric in ys:
            values = plot.numbers(metric)[rows].dropna().to_numpy()
            label = metric if key is None else (key if len(ys) == 1 else f"{key} · {metric}")
            groups.append((label, values, ys.index(metric) if len(ys) > 1 else keys.index(key)))
    return [g for g in groups if g[1].size]


def draw_violin_box(plot):
    ax = plot.main_axes()
    groups = distribution_groups(plot)
    positions = category_ticks(ax, [label for label, _, _ in groups])
    for position, (_, values, tone) in zip(positions, groups):
        color = plot.color(tone)
        if values.size > 1 and np.ptp(values) > 0:
            body = ax.violinplot([values], positions=[position], widths=0.7, showextrema=False)["bodies"][0]
            body.set_facecolor(color)
            body.set_alpha(0.28)
            body.set_edgecolor(color)
        ax.boxplot([values], positions=[position], widths=0.18, showfliers=False, patch_artist=True, manage_ticks=False,
                   boxprops={"facecolor": "white", "edgecolor": "#222222"}, medianprops={"color": color})
        offsets = np.linspace(-0.09, 0.09, values.size) if values.size > 1 else np.zeros(1)
        ax.scatter(position + offsets, values, s=7, color=color, alpha=0.75, linewidths=0, zorder=3)
    ax.set_xlabel(plot.x_label("Group" if not plot.columns.x else None))
    ax.set_ylabel(plot.y_label())
    plot.title(ax)


def draw_raincloud(plot):
    ax = plot.main_axes()
    groups = distribution_groups(plot)
    positions = category_ticks(ax, [label for label, _, _ in groups])
    rng = np.random.default_rng(42)
    for position, (_, values, tone) in zip(positions, groups):
        color = plot.color(tone)
        if values.size > 1 and np.ptp(values) > 0:
            grid = np.linspace(values.min(), values.max(), 120)
            density = stats.gaussian_kde(values)(grid)
            ax.fill_betweenx(grid, position + 0.06, position + 0.06 + density / density.max() * 0.34,
                             color=color, alpha=0.45, linewidth=0)
        ax.boxplot([values], positions=[position], widths=0.11, showfliers=False, patch_artist=True, manage_ticks=False,
                   boxprops={"facecolor": "white", "edgecolor": "#222222"}, medianprops={"color": color})
        jitter = position - 0.2 + rng.uniform(-0.06, 0.06, values.size)
        ax.scatter(jitter, values, s=7, color=color, alpha=0.75, linewidths=0, zorder=3)
    ax.set_xlabel(plot.x_label("Group" if not plot.columns.x else None))
    ax.set_ylabel(plot.y_label())
    plot.title(ax)


def _cell_text(ax, j, i, text, white, size):
    ax.text(j, i, text, ha="center", va="center", fontsize=size, color="white" if white else "#111111")


def draw_heatmap(plot):
    names = plot.columns.ys
    table = pd.DataFrame({name: plot.numbers(name) for name in names})
    matrix = table.corr(method="pearson", min_periods=2).to_numpy()
    if not np.isfinite(matrix[~np.eye(len(names), dtype=bool)]).any():
        raise ValueError("heatmap has no defined correlation: every pair needs two complete rows with variation.")
    ax = plot.main_axes()
    ax.grid(False)
    cmap = plt_colormap("RdBu_r")
    cmap.set_bad("#c8c8c8")
    image = ax.imshow(np.ma.masked_invalid(matrix), cmap=cmap, vmin=-1, vmax=1)
    category_ticks(ax, names)
    category_ticks(ax, names, axis="y")
    if len(names) <= 12:
        for i in range(len(names)):
            for j in range(len(names)):
                if np.isfinite(matrix[i, j]):
                    _cell_text(ax, j, i, f"{matrix[i, j]:.2f}", abs(matrix[i, j]) >= 0.72, plot.base_pt - 1.5)
    plot.fig.colorbar(image, ax=ax, label="Pearson r", shrink=0.9)
    plot.title(ax)


def plt_colormap(name):
    from matplotlib import colormaps
    return colormaps[name].copy()


def _confusion_counts(plot):
    x, ys = plot.columns.x, plot.columns.ys
    if not plot.columns.matrix:
        pairs = plot.df[[x, ys[0]]].dropna().astype(str)
        labels = list(dict.fromkeys(list(pairs[x]) + list(pairs[ys[0]])))
        table = pd.crosstab(pairs[x], pairs[ys[0]]).reindex(index=labels, columns=labels, fill_value=0)
        return table.to_numpy(dtype=float), labels, labels, x, ys[0]
    matrix = np.column_stack([plot.numbers(c).fillna(0).to_numpy() for c in ys])
    rows = [str(v) for v in plot.df[x]] if x else [str(i + 1) for i in range(len(matrix))]
    return matrix, rows, list(ys), x or "True label", "Predicted label"


def draw_confusion_matrix(plot):
    matrix, rows, cols, truth, predicted = _confusion_counts(plot)
    totals = matrix.sum(axis=1, keepdims=True)
    share = np.divide(matrix, totals, out=np.zeros_like(matrix), where=totals > 0)
    ax = plot.main_axes()
    ax.grid(False)
    image = ax.imshow(share, cmap="Blues", vmin=0, vmax=1)
    category_ticks(ax, cols)
    category_ticks(ax, rows, axis="y")
    small = matrix.shape[0] <= 10 and matrix.shape[1] <= 10
    for i in range(matrix.shape[0]):
        for j in range(matrix.shape[1]):
            text = f"{matrix[i, j]:.0f}" + (f"\n({share[i, j] * 100:.1f}%)" if small else "")
            _cell_text(ax, j, i, text, share[i, j] >= 0.58, plot.base_pt - 1.5)
    plot.fig.colorbar(image, ax=ax, label="Row proportion", shrink=0.9)
    ax.set_xlabel(plot.settings["xLabel"] or predicted)
    ax.set_ylabel(plot.settings["yLabel"] or truth)
    plot.title(ax)


def draw_bland_altman(plot):
    a_name, b_name = plot.columns.ys[:2]
    a, b = finite_pairs(plot.numbers(a_name), plot.numbers(b_name))
    if a.size < 2:
        raise ValueError("bland_altman needs at least two complete pairs of measurements.")
    mean, diff = (a + b) / 2, a - b
    bias, sd = float(diff.mean()), float(diff.std(ddof=1))
    low, high = bias - 1.96 * sd, bias + 1.96 * sd
    ax = plot.main_axes()
    ax.axhspan(low, high, color=plot.color(1), alpha=0.08, linewidth=0)
    ax.scatter(mean, diff, s=16, color=plot.color(0), alpha=0.8, edgecolors="white", linewidths=0.4)
    for value, style, text in ((bias, "-", f"Bias {bias:.3g}"), (high, "--", f"+1.96 SD {high:.3g}"),
                               (low, "--", f"−1.96 SD {low:.3g}")):
        ax.axhline(value, color="#333333", linestyle=style, linewidth=0.9)
        ax.annotate(text, xy=(1.0, value), xycoords=("axes fraction", "data"), xytext=(3, 0),
                    textcoords="offset points", va="center", fontsize=plot.base_pt - 1.5)
    ax.set_xlabel(plot.x_label(f"Mean of {a_name} and {b_name}"))
    ax.set_ylabel(plot.y_label(f"{a_name} − {b_name}"))
    plot.title(ax)


def draw_contour(plot):
    x, ys = plot.columns.x, plot.columns.ys
    ax = plot.main_axes()
    if len(ys) == 2:
        table = np.column_stack([plot.numbers(c).to_numpy() for c in (x, ys[0], ys[1])])
        table = table[np.isfinite(table).all(axis=1)]
        if len(table) < 4:
            raise ValueError("2D contour needs at least 4 valid (x, y, z) rows.")
        filled = ax.tricontourf(table[:, 0], table[:, 1], table[:, 2], levels=14, cmap="viridis")
        ax.tricontour(table[:, 0], table[:, 1], table[:, 2], levels=7, colors="#222222", linewidths=0.4)
        label = ys[1]
    else:
        a, b = finite_pairs(plot.numbers(x), plot.numbers(ys[0]))
        if a.size < 5:
            raise ValueError("2D density contour needs at least 5 valid (x, y) rows.")
        filled = _density(ax, a, b, plot.color(1))
        label = "Density"
    ax.grid(False)
    plot.fig.colorbar(filled, ax=ax, label=label, shrink=0.9)
    ax.set_xlabel(plot.x_label())
    ax.set_ylabel(plot.settings["yLabel"] or ys[0])
    plot.title(ax)


def _density(ax, a, b, point_color):
    try:
        kernel = stats.gaussian_kde(np.vstack([a, b]))
    except np.linalg.LinAlgError:
        raise ValueError("2D density contour is undefined for points on one line.") from None
    pad_a, pad_b = np.ptp(a) * 0.1 or 1.0, np.ptp(b) * 0.1 or 1.0
    gx, gy = np.meshgrid(np.linspace(a.min() - pad_a, a.max() + pad_a, 60),
                         np.linspace(b.min() - pad_b, b.max() + pad_b, 60))
    density = kernel(np.vstack([gx.ravel(), gy.ravel()])).reshape(gx.shape)
    filled = ax.contourf(gx, gy, density, levels=12, cmap="Blues")
    ax.contour(gx, gy, density, levels=6, colors="#222222", linewidths=0.4)
    ax.scatter(a, b, s=6, color=point_color, alpha=0.7, linewidths=0)
    return filled


def _volcano_labels(plot):
    group = plot.columns.group
    if group:
        return group
    return next((c for c in plot.df.columns
                 if c not in (plot.columns.x, *plot.columns.ys) and not pd.api.types.is_numeric_dtype(plot.df[c])),
                "")


def draw_volcano(plot):
    x, y = plot.columns.x, plot.columns.ys[0]
    fold, p = plot.numbers(x).to_numpy(), plot.numbers(y).to_numpy()
    keep = np.isfinite(fold) & np.isfinite(p)
    score = -np.log10(np.clip(p, 1e-300, None))
    up = keep & (p < 0.05) & (fold >= 1)
    down = keep & (p < 0.05) & (fold <= -1)
    flat = keep & ~up & ~down
    ax = plot.main_axes()
    for mask, color, name in ((flat, "#b0b0b0", "Not significant"), (up, plot.color(0), "Up"),
                              (down, plot.color(1), "Down")):
        ax.scatter(fold[mask], score[mask], s=10, color=color, alpha=0.8, linewidths=0,
                   label=f"{name} ({int(mask.sum())})")
    ax.axhline(-np.log10(0.05), color="#555555", linestyle="--", linewidth=0.8)
    for edge in (-1, 1):
        ax.axvline(edge, color="#555555", linestyle="--", linewidth=0.8)
    label_column = _volcano_labels(plot)
    if label_column:
        strength = np.where(keep, score * np.abs(fold), -np.inf)
        for index in [i for i in np.argsort(-strength, kind="stable")[:5] if np.isfinite(strength[i])]:
            ax.annotate(str(plot.df[label_column].iloc[index]), (fold[index], score[index]), xytext=(4, 4),
                        textcoords="offset points", fontsize=plot.base_pt - 2)
    ax.set_xlabel(plot.x_label())
    ax.set_ylabel(plot.y_label(f"-log10({y})"))
    plot.title(ax)
    ax.legend(frameon=False, loc="upper left", bbox_to_anchor=(1.01, 1.0))


def is_ratio_scale(name):
    """A ratio measure by its name's whole words (ratio, or, hr, rr), so "score" or "correlation" is none."""
    spaced = re.sub(r"([a-z0-9])([A-Z])", r"\1 \2", str(name))
    words = re.findall(r"[a-z0-9]+", spaced.lower())
    return any(word in ("ratio", "or", "hr", "rr") for word in words)


def forest_rows(plot):
    x, ys = plot.columns.x, plot.columns.ys
    effect = plot.numbers(ys[0]).to_numpy()
    if len(ys) == 3:
        low, high = plot.numbers(ys[1]).to_numpy(), plot.numbers(ys[2]).to_numpy()
    else:
        se = plot.numbers(ys[1]).to_numpy()
        low, high = effect - 1.96 * se, effect + 1.96 * se
    names = [format_key(v) for v in plot.df[x]]
    keep = np.isfinite(effect) & np.isfinite(low) & np.isfinite(high)
    if not keep.any():
        raise ValueError("forest needs at least one row with an effect and its interval.")
    return [n for n, k in zip(names, keep) if k], effect[keep], low[keep], high[keep]


def draw_forest(plot):
    names, effect, low, high = forest_rows(plot)
    null = 1.0 if is_ratio_scale(plot.columns.ys[0]) and (low > 0).all() else 0.0
    ax = plot.main_axes()
    rows = np.arange(len(names))[::-1]
    ax.hlines(rows, low, high, color="#222222", linewidth=1.0)
    ax.scatter(effect, rows, marker="s", s=28, color=plot.color(0), zorder=3)
    ax.axvline(null, color="#555555", linestyle="--", linewidth=0.9)
    ax.set_yticks(rows)
    ax.set_yticklabels(names)
    ax.grid(axis="y", visible=False)
    for row, e, lo, hi in zip(rows, effect, low, high):
        ax.text(1.02, row, f"{e:.2f} [{lo:.2f}, {hi:.2f}]", transform=ax.get_yaxis_transform(), va="center",
                fontsize=plot.base_pt - 1.5)
    ax.set_xlabel(plot.settings["xLabel"] or f"{plot.columns.ys[0]} (95% CI)")
    ax.set_ylabel(plot.settings["yLabel"] or plot.columns.x)
    plot.title(ax)
    return null
