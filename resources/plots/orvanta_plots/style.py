"""Figure size, fonts and the house style shared by built-in plots and custom scripts.

A CJK face is registered with matplotlib from the first font file found (the page writes its bundled face into the
runtime's file system; a desktop Python finds the system's Noto CJK file), so that Chinese labels draw as glyphs.
"""

import os

import matplotlib

matplotlib.use("Agg")
from matplotlib import font_manager  # noqa: E402
from matplotlib import pyplot as plt  # noqa: E402

SANS_SERIF_ORDER = ["DejaVu Sans", "SimHei", "Microsoft YaHei", "Noto Sans CJK SC", "Arial Unicode MS"]
SVG_ID_SALT = "velmora-zelmar-figure"
SCREEN_DPI = 150
DEFAULT_WIDTH_MM = 172.7
DEFAULT_HEIGHT_RATIO = 0.618

CJK_FONT_FILES = [
    "/fonts/NotoSansSC-Regular.otf",
    "/fonts/NotoSansSC-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/System/Library/Fonts/PingFang.ttc",
    "C:/Windows/Fonts/msyh.ttc",
    "C:/Windows/Fonts/simhei.ttf",
]

_registered_cjk_family = []


def register_cjk_font(paths=None):
    """Registers the first readable CJK font file and returns its family name, or None when there is none."""
    if _registered_cjk_family:
        return _registered_cjk_family[0]
    for path in list(paths or []) + CJK_FONT_FILES:
        if not path or not os.path.isfile(path):
            continue
        try:
            font_manager.fontManager.addfont(path)
            family = font_manager.FontProperties(fname=path).get_name()
        except (OSError, RuntimeError, ValueError):
            continue
        _registered_cjk_family.append(family)
        return family
    return None


def font_families():
    """The sans-serif order, kept to the families this runtime has, with the registered CJK face in it."""
    known = {entry.name for entry in font_manager.fontManager.ttflist}
    cjk = register_cjk_font()
    order = list(SANS_SERIF_ORDER)
    if cjk and cjk not in order:
        order.insert(order.index("Noto Sans CJK SC"), cjk)
    present = [name for name in order if name in known]
    return present or ["DejaVu Sans"]


def theme_number(theme, key, default):
    value = theme.get(key) if isinstance(theme, dict) else None
    if isinstance(value, bool) or not isinstance(value, (int, float)) or value != value or value <= 0:
        return default
    return float(value)


def font_sizes(theme):
    base = theme_number(theme, "base_font_pt", 9.0)
    return base, theme_number(theme, "title_font_pt", base + 2.0)


def figure_size(kind, column_width_mm, theme):
    width_mm = column_width_mm or theme_number(theme, "column_width_mm", DEFAULT_WIDTH_MM)
    width = min(max(width_mm / 25.4, 3.2), 9.5)
    ratio = 0.50 if kind == "roc_pr" else theme_number(theme, "height_ratio", DEFAULT_HEIGHT_RATIO)
    height = min(max(width * ratio, 2.5), 6.8)
    return width, height


def apply_house_style(theme):
    base, title = font_sizes(theme)
    families = font_families()
    # Every run starts from the library's defaults, so a figure never inherits what an earlier script changed.
    plt.style.use("default")
    plt.rcParams.update({
        # The explicit family list (not the generic "sans-serif") is what lets a glyph fall back to the next face.
        "font.family": families,
        "font.sans-serif": families,
        "font.size": base,
        "axes.titlesize": title,
        "axes.titleweight": "bold",
        "figure.titlesize": title,
        "figure.titleweight": "bold",
        "axes.labelsize": base,
        "xtick.labelsize": base - 1,
        "ytick.labelsize": base - 1,
        "legend.fontsize": base - 1,
        "axes.spines.top": False,
        "axes.spines.right": False,
        "axes.grid": True,
        "axes.axisbelow": True,
        "grid.color": "#d9d9d9",
        "grid.linewidth": 0.6,
        "grid.alpha": 0.7,
        "axes.unicode_minus": False,
        "figure.dpi": SCREEN_DPI,
        "savefig.facecolor": "white",
        "pdf.fonttype": 42,
        "ps.fonttype": 42,
        "svg.fonttype": "none",
        "svg.hashsalt": SVG_ID_SALT,
    })


def new_figure(kind, column_width_mm, theme, **subplot_args):
    width, height = figure_size(kind, column_width_mm, theme)
    return plt.figure(figsize=(width, height), dpi=SCREEN_DPI, layout="constrained", **subplot_args)


def _panel_label(index, style):
    letter = chr(ord("a") + index)
    return letter.upper() if style == "upper" else f"({letter})"


def _nerith_multipanel(rows=1, cols=2, width_mm=183, height_ratio=None, label_style="paren", sharex=False,
                       sharey=False, theme=None):
    """A figure of rows by cols panels at the given width, each panel labelled (a), (b), … or A, B, …; the axes
    come back as plt.subplots gives them (one axes, a row or column of them, or a grid)."""
    theme = theme if theme is not None else globals().get("NERITH_THEME", {})
    apply_house_style(theme)
    width = min(max(float(width_mm) / 25.4, 3.2), 9.5)
    ratio = height_ratio or theme_number(theme, "height_ratio", DEFAULT_HEIGHT_RATIO)
    height = min(max(width * ratio * rows / max(cols, 1) * 1.6, 2.5), 9.5)
    fig, axes = plt.subplots(rows, cols, figsize=(width, height), dpi=SCREEN_DPI, layout="constrained",
                             sharex=sharex, sharey=sharey)
    base, _ = font_sizes(theme)
    for index, ax in enumerate(fig.axes):
        ax.text(-0.12, 1.04, _panel_label(index, label_style), transform=ax.transAxes, fontsize=base + 2,
                fontweight="bold", va="bottom", ha="left")
    return fig, axes
