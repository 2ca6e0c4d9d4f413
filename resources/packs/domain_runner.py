# Runs one agent-written plotting script inside a domain pack's environment. The application fills the slots below
# with string literals (the palettes are the figure theme's own), then runs this file in the workspace.
import json
import os
import sys

import numpy as np
import pandas as pd
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

NERITH_PALETTES = json.loads(@PALETTES_JSON@)
NERITH_THEME = json.loads(@THEME_JSON@)

matplotlib.rcParams.update({
    "font.sans-serif": ["DejaVu Sans", "Microsoft YaHei", "SimHei", "Noto Sans CJK SC", "Arial"],
    "axes.unicode_minus": False,
    "pdf.fonttype": 42,
    "svg.fonttype": "none",
    "axes.spines.top": False,
    "axes.spines.right": False,
})

_META_PREFIX = "__NERITH_DOMAIN_META__="


def _panel_label(index, label_style):
    letter = chr(ord("a") + index % 26)
    return f"({letter})" if label_style == "lower_paren" else letter.upper()


def _nerith_multipanel(rows=1, cols=2, width_mm=183.0, height_ratio=None, panel_labels=True,
                       label_style="lower_paren", **kwargs):
    width_in = width_mm / 25.4
    ratio = height_ratio if height_ratio else 0.48 * rows / max(cols, 1) * 1.65
    height_in = min(max(width_in * ratio, 2.2), 9.5)
    base_pt = float(NERITH_THEME.get("base_font_pt") or 8.0)
    kwargs.setdefault("layout", "constrained")
    kwargs.setdefault("dpi", 150)
    fig, axes = plt.subplots(rows, cols, figsize=(width_in, height_in), **kwargs)
    if panel_labels:
        for index, ax in enumerate(np.atleast_1d(axes).ravel()):
            ax.set_title(_panel_label(index, label_style), loc="left", fontweight="bold", fontsize=base_pt + 1.2)
    return fig, axes


def _bbox_overlap_area(a, b, pad=1.5):
    x0, y0 = max(a.x0 + pad, b.x0 + pad), max(a.y0 + pad, b.y0 + pad)
    x1, y1 = min(a.x1 - pad, b.x1 - pad), min(a.y1 - pad, b.y1 - pad)
    if x1 <= x0 or y1 <= y0:
        return 0.0
    return float((x1 - x0) * (y1 - y0))


def _visible_text(artist):
    return artist.get_visible() and bool(str(artist.get_text()).strip())


def _measurable(extent):
    return extent.width > 0.5 and extent.height > 0.5


def _pair_issues(named, renderer, limit, pad, code, severity, message):
    issues = []
    extents = [(name, artist.get_window_extent(renderer)) for name, artist in named]
    extents = [(name, extent) for name, extent in extents if _measurable(extent)]
    for i in range(len(extents)):
        for j in range(i + 1, len(extents)):
            if _bbox_overlap_area(extents[i][1], extents[j][1], pad) > limit:
                issues.append({"code": code, "severity": severity,
                               "message": message.format(extents[i][0], extents[j][0])})
    return issues


def _inspect_figure_layout(fig):
    issues = []
    axes = [ax for ax in fig.get_axes() if ax.get_visible()]
    sizes = []
    try:
        fig.canvas.draw()
        renderer = fig.canvas.get_renderer()
        titles = []
        for i, ax in enumerate(axes):
            texts = [ax.title, ax._left_title, ax._right_title, ax.xaxis.label, ax.yaxis.label] + list(ax.texts)
            sizes += [round(t.get_fontsize(), 1) for t in texts if _visible_text(t)]
            titles += [(f"ax{i}:title", t) for t in (ax.title, ax._left_title, ax._right_title) if _visible_text(t)]
        issues += _pair_issues(titles, renderer, 2.0, 1.0, "TITLE_OVERLAP", "error", "子图标题重叠: {} <-> {}")
        for i, ax in enumerate(axes):
            notes = [(f"ax{i}:text{j}", t) for j, t in enumerate(ax.texts) if _visible_text(t)]
            issues += _pair_issues(notes, renderer, 6.0, 1.5, "ANNOTATION_OVERLAP", "warning",
                                   "标注文字重叠: {} <-> {}")
    except Exception:
        pass
    width, height = fig.get_size_inches()
    min_font = min(sizes) if sizes else None
    if min_font is not None and width > 0:
        effective = round(min_font * min(1.0, 7.2 / width), 1)
        if effective < 5.0:
            issues.append({"code": "FONT_TOO_SMALL", "severity": "warning",
                           "message": f"双栏缩印后最小字号约 {effective} pt (< 5 pt)"})
    return {"passed": not issues, "issueCount": len(issues), "axesCount": len(axes),
            "figureSizeIn": [round(float(width), 2), round(float(height), 2)], "minFontPt": min_font,
            "issues": issues[:10]}


def _read_data(path):
    ending = path.lower()
    if ending.endswith(".tsv"):
        return pd.read_csv(path, sep="\t")
    if ending.endswith(".json"):
        return pd.read_json(path)
    if ending.endswith(".xlsx"):
        return pd.read_excel(path)
    return pd.read_csv(path)


_DATA_FILE = @DATA_FILE@
df = pd.DataFrame()
if _DATA_FILE and os.path.isfile(_DATA_FILE):
    df = _read_data(_DATA_FILE)

_USER_SCRIPT = @USER_SCRIPT@
_OUT_PREFIX = @OUT_PREFIX@

with open(_USER_SCRIPT, encoding="utf-8") as _source:
    exec(compile(_source.read(), _USER_SCRIPT, "exec"), globals())

_meta = {"exported": [], "layoutDiagnostics": None}
if plt.get_fignums():
    _figure = plt.gcf()
    _meta["layoutDiagnostics"] = _inspect_figure_layout(_figure)
    for _ext in ("pdf", "svg", "png"):
        _figure.savefig(f"{_OUT_PREFIX}.{_ext}", format=_ext, dpi=600, bbox_inches="tight", facecolor="#ffffff")
        _meta["exported"].append(_ext)
plt.close("all")
print(_META_PREFIX + json.dumps(_meta, ensure_ascii=False))
