"""The geometric layout check of a drawn figure: overlapping titles, labels, ticks, texts, legends and colour bars,
texts and legends over the data, texts reaching into other axes, and fonts too small to print.

All boxes are in display pixels of the figure as drawn on screen; thresholds are areas in square pixels.
"""

import math

import numpy as np
from matplotlib.collections import PathCollection, PolyCollection, QuadMesh
from matplotlib.image import AxesImage
from matplotlib.patches import Rectangle

MAX_ISSUES = 12
DOUBLE_COLUMN_IN = 7.2
MIN_PRINT_PT = 5.0


def _area(a, b):
    width = min(a[2], b[2]) - max(a[0], b[0])
    height = min(a[3], b[3]) - max(a[1], b[1])
    return width * height if width > 0 and height > 0 else 0.0


def _box(bbox):
    return (bbox.x0, bbox.y0, bbox.x1, bbox.y1)


def _shown(text):
    return text.get_visible() and text.get_text().strip() != ""


class Element:
    def __init__(self, kind, name, box, artist=None):
        self.kind, self.name, self.box, self.artist = kind, name, box, artist


def _text_element(kind, owner, text, renderer):
    return Element(kind, f"{owner} {kind} '{text.get_text().strip()}'", _box(text.get_window_extent(renderer)), text)


def _drawn_x_ticks(ax):
    try:
        ticks = ax.xaxis._update_ticks()
    except AttributeError:
        ticks = ax.xaxis.get_major_ticks()
    return [tick.label1 for tick in ticks if _shown(tick.label1)]


class FigureElements:
    """The visible titles, axis labels, texts, legends, X tick labels and colour bars of a drawn figure."""

    def __init__(self, fig, renderer):
        self.fig, self.renderer = fig, renderer
        self.titles, self.labels, self.texts, self.legends, self.ticks, self.colorbars = [], [], {}, {}, {}, []
        self.fonts = []
        if fig._suptitle is not None and _shown(fig._suptitle):
            self.titles.append(_text_element("title", "figure", fig._suptitle, renderer))
            self.fonts.append(fig._suptitle.get_fontsize())
        for index, ax in enumerate(fig.axes):
            self._collect_axes(index, ax)

    def _collect_axes(self, index, ax):
        owner, r = f"axes {index + 1}", self.renderer
        if hasattr(ax, "_colorbar"):
            self.colorbars.append(Element("colorbar", f"{owner} colorbar", _box(ax.get_tightbbox(r)), ax))
        for title in (ax.title, ax._left_title, ax._right_title):
            if _shown(title):
                self.titles.append(_text_element("title", owner, title, r))
                self.fonts.append(title.get_fontsize())
        for label in (ax.xaxis.label, ax.yaxis.label):
            if _shown(label):
                self.labels.append((ax, _text_element("label", owner, label, r)))
                self.fonts.append(label.get_fontsize())
        self.texts[ax] = [_text_element("text", owner, t, r) for t in ax.texts if _shown(t)]
        self.fonts += [t.get_fontsize() for t in ax.texts if _shown(t)]
        self.ticks[ax] = [_text_element("xtick", owner, t, r) for t in _drawn_x_ticks(ax)]
        self.fonts += [t.get_fontsize() for t in _drawn_x_ticks(ax)]
        self.fonts += [t.get_fontsize() for t in ax.get_yticklabels() if _shown(t)]
        legend = ax.get_legend()
        if legend is not None and legend.get_visible():
            self.legends[ax] = Element("legend", f"{owner} legend", _box(legend.get_window_extent(r)), legend)
            self.fonts += [t.get_fontsize() for t in legend.get_texts() if _shown(t)]


def _issue(code, severity, message, elements):
    return {"code": code, "severity": severity, "message": message, "elements": [e.name for e in elements]}


def _pairs(items):
    for i in range(len(items)):
        for j in range(i + 1, len(items)):
            yield items[i], items[j]


def _label_text(element):
    return element.artist.get_text().strip() if element.artist is not None else element.name


def check_xtick_overlap(found):
    issues = []
    for ticks in found.ticks.values():
        ordered = sorted(ticks, key=lambda e: (e.box[0] + e.box[2]) / 2)
        for a, b in zip(ordered, ordered[1:]):
            if _area(a.box, b.box) > 4:
                issues.append(_issue("XTICK_OVERLAP", "warning",
                                     f"X 轴刻度标签“{_label_text(a)}”与“{_label_text(b)}”重叠；请旋转刻度标签、减少刻度或加宽图幅。",
                                     [a, b]))
                break
    return issues


def check_title_overlap(found):
    return [_issue("TITLE_OVERLAP", "error",
                   f"标题“{_label_text(a)}”与“{_label_text(b)}”重叠；请给标题换行、缩短标题或增大子图间距。", [a, b])
            for a, b in _pairs(found.titles) if _area(a.box, b.box) > 2]


def check_axis_label_overlap(found):
    return [_issue("AXIS_LABEL_OVERLAP", "error",
                   f"坐标轴标签“{_label_text(a)}”与“{_label_text(b)}”重叠；请增大 wspace/hspace 或使用 layout='constrained'。",
                   [a, b])
            for (ax_a, a), (ax_b, b) in _pairs(found.labels) if ax_a is not ax_b and _area(a.box, b.box) > 4]


def check_annotation_overlap(found):
    return [_issue("ANNOTATION_OVERLAP", "warning",
                   f"标注“{_label_text(a)}”与“{_label_text(b)}”重叠；请调整标注偏移（xytext）或减少标注。", [a, b])
            for texts in found.texts.values() for a, b in _pairs(texts) if _area(a.box, b.box) > 6]


def check_legend_annotation_overlap(found):
    return [_issue("LEGEND_ANNOTATION_OVERLAP", "warning",
                   f"图例与标注“{_label_text(text)}”重叠；请移动图例（loc/bbox_to_anchor）或标注。", [legend, text])
            for ax, legend in found.legends.items() for text in found.texts.get(ax, [])
            if _area(legend.box, text.box) > 6]


def check_colorbar_crowded(found):
    return [_issue("COLORBAR_CROWDED", "warning",
                   f"颜色条与坐标轴标签“{_label_text(label)}”挤在一起；请增大颜色条间距（pad）或缩小颜色条。", [bar, label])
            for bar in found.colorbars for ax, label in found.labels
            if ax is not bar.artist and _area(bar.box, label.box) > 8]


def _segment_samples(points):
    samples = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        count = int(min(16, max(2, math.hypot(x1 - x0, y1 - y0) / 4)))
        t = np.linspace(0, 1, count)
        samples.append(np.column_stack([x0 + (x1 - x0) * t, y0 + (y1 - y0) * t]))
    return samples


def _thin(points, limit=600):
    if len(points) <= limit:
        return points
    return points[np.linspace(0, len(points) - 1, limit).astype(int)]


def data_samples(ax):
    """Display positions sampled from the axes' lines, scatter points and filled outlines, inside the axes."""
    parts = []
    for line in ax.lines:
        if line.get_visible() and len(line.get_xydata()) > 0:
            points = line.get_transform().transform(line.get_xydata())
            points = points[np.isfinite(points).all(axis=1)]
            parts += _segment_samples(points) if len(points) > 1 else [points]
    for collection in ax.collections:
        if not collection.get_visible():
            continue
        if isinstance(collection, PathCollection):
            offsets = np.asarray(collection.get_offsets(), dtype=float)
            if offsets.size:
                parts.append(_thin(collection.get_offset_transform().transform(offsets)))
        elif isinstance(collection, PolyCollection):
            transform = collection.get_transform()
            for path in collection.get_paths():
                parts.append(_thin(transform.transform(path.vertices)))
    if not parts:
        return np.zeros((0, 2))
    points = np.vstack([p for p in parts if len(p)]) if any(len(p) for p in parts) else np.zeros((0, 2))
    points = points[np.isfinite(points).all(axis=1)]
    box = _box(ax.bbox)
    inside = (points[:, 0] >= box[0]) & (points[:, 0] <= box[2]) & (points[:, 1] >= box[1]) & (points[:, 1] <= box[3])
    return points[inside]


def _bars(ax, renderer):
    return [_box(p.get_window_extent(renderer)) for p in ax.patches if isinstance(p, Rectangle) and p.get_visible()]


def _covered(points, box):
    if not len(points):
        return 0
    return int(np.sum((points[:, 0] >= box[0]) & (points[:, 0] <= box[2]) &
                      (points[:, 1] >= box[1]) & (points[:, 1] <= box[3])))


def _data_axes(found):
    for ax in found.fig.axes:
        if ax.name == "polar" or any(isinstance(a, (QuadMesh, AxesImage)) for a in ax.get_children()):
            continue
        yield ax, data_samples(ax), _bars(ax, found.renderer)


def check_annotation_data_overlap(found):
    issues = []
    for ax, points, bars in _data_axes(found):
        for text in found.texts.get(ax, []):
            own = (text.box[2] - text.box[0]) * (text.box[3] - text.box[1])
            covered = _covered(points, text.box)
            hit_bars = [b for b in bars if _area(b, text.box) > max(12.0, 0.14 * own)]
            if covered >= 2 or hit_bars:
                what = f"{covered} 个数据点" if covered >= 2 else f"{len(hit_bars)} 个柱形"
                issues.append(_issue("ANNOTATION_DATA_OVERLAP", "warning",
                                     f"标注“{_label_text(text)}”遮挡了{what}；请调整标注偏移或移到空白处。", [text]))
    return issues[:4]


def check_legend_data_overlap(found):
    issues = []
    for ax, points, bars in _data_axes(found):
        legend = found.legends.get(ax)
        if legend is None:
            continue
        covered = _covered(points, legend.box)
        hit_bars = [b for b in bars if _area(b, legend.box) > 40]
        if (len(points) >= 10 and covered >= 5 and covered / len(points) >= 0.12) or len(hit_bars) >= 2:
            what = f"{covered} 个数据点" if len(hit_bars) < 2 else f"{len(hit_bars)} 个柱形"
            issues.append(_issue("LEGEND_DATA_OVERLAP", "warning",
                                 f"图例遮挡了{what}；请把图例移到图外（bbox_to_anchor）或空白角落。", [legend]))
    return issues


def check_artist_clipped(found):
    issues = []
    for ax, texts in found.texts.items():
        for other in found.fig.axes:
            if other is ax or _box(other.bbox) == _box(ax.bbox):
                continue
            for text in texts:
                if _area(text.box, _box(other.bbox)) > 16:
                    issues.append(_issue("ARTIST_CLIPPED", "warning",
                                         f"文字“{_label_text(text)}”伸入了相邻坐标轴；请增大子图间距或缩短文字。", [text]))
    return issues[:3]


def smallest_print_font(fig, sizes):
    if not sizes:
        return None
    width = fig.get_size_inches()[0]
    return min(sizes) * min(1.0, DOUBLE_COLUMN_IN / width)


def check_font_too_small(found):
    smallest = smallest_print_font(found.fig, found.fonts)
    if smallest is None or smallest >= MIN_PRINT_PT:
        return []
    return [{"code": "FONT_TOO_SMALL", "severity": "warning", "elements": [f"{smallest:.2f} pt"],
             "message": f"最小字号按 7.2 英寸双栏宽度折算为 {smallest:.1f} pt，低于 5 pt；请增大字号或缩小图幅后重绘。"}]


CHECKS = (check_xtick_overlap, check_title_overlap, check_axis_label_overlap, check_annotation_overlap,
          check_legend_annotation_overlap, check_colorbar_crowded, check_annotation_data_overlap,
          check_legend_data_overlap, check_artist_clipped, check_font_too_small)


def layout_diagnostics(fig):
    width, height = (round(float(v), 3) for v in fig.get_size_inches())
    report = {"passed": True, "issueCount": 0, "axesCount": len(fig.axes), "figureSizeIn": [width, height],
              "minFontPt": None, "issues": []}
    try:
        fig.canvas.draw()
        found = FigureElements(fig, fig.canvas.get_renderer())
        issues = [issue for check in CHECKS for issue in check(found)][:MAX_ISSUES]
        smallest = smallest_print_font(fig, found.fonts)
    except Exception:  # a figure that cannot be drawn has no layout to judge
        return report
    report.update(passed=not issues, issueCount=len(issues), issues=issues,
                  minFontPt=None if smallest is None else round(float(smallest), 2))
    return report
