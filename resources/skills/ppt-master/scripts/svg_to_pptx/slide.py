"""One slide SVG to the shape tree of one PowerPoint slide.

Shapes, text and pictures become native objects one by one, in painting order; groups are flattened with their
transforms and opacity applied. Block formulas, tables and charts marked in the markup become equations, tables
and charts.
"""

import hashlib
import io
import json
import math
import os

from . import drawing as dr
from . import rules
from . import svgmodel as sm
from .native_objects import charts, tables
from .native_objects.formula_compiler import compile_latex_to_block_omml, compile_latex_to_inline_omml
from .native_objects.formula_parser import FormulaError, parse_latex_expression, to_text
from .package import attr, text as xml_text

SKIPPED = {"defs", "metadata", "title", "desc", "style", "clipPath", "mask", "marker", "pattern", "symbol",
           "linearGradient", "radialGradient", "filter", "script"}
GENERIC_FONTS = {"sans-serif": "Arial", "serif": "Times New Roman", "monospace": "Courier New",
                 "system-ui": "Arial", "cursive": "Comic Sans MS"}
CJK_HINTS = ("sc", "tc", "cjk", "han", "hei", "song", "kai", "yahei", "pingfang", "fang", "ming", "wenkai",
             "zcool", "黑", "宋", "楷", "仿")
MAX_DEPTH = 64


def is_cjk(char):
    code = ord(char)
    return (0x2E80 <= code <= 0x9FFF or 0xAC00 <= code <= 0xD7AF or 0xF900 <= code <= 0xFAFF
            or 0xFF00 <= code <= 0xFFEF or 0x3000 <= code <= 0x303F)


def text_width(value, size, bold=False, spacing=0.0):
    """An estimate of a run's advance width in pixels; it sizes text boxes, which do not wrap."""
    total = 0.0
    for char in value:
        if is_cjk(char):
            total += 1.0
        elif char == " ":
            total += 0.28
        elif char in "il.,;:'|!`":
            total += 0.28
        elif char in "mwMW@%":
            total += 0.86
        elif char.isupper() or char.isdigit():
            total += 0.64 if char.isupper() else 0.56
        else:
            total += 0.53
    return total * size * (1.06 if bold else 1.0) + spacing * len(value)


def font_families(value):
    names = [name.strip().strip("'\"") for name in (value or "").split(",") if name.strip()]
    names = [GENERIC_FONTS.get(name.lower(), name) for name in names] or ["Arial"]
    latin = names[0]
    east_asian = next((name for name in names if any(h in name.lower() for h in CJK_HINTS)), None)
    return latin, east_asian or "+mn-ea"


class Options:
    def __init__(self, native_objects=False, language="zh-CN", roundtrip=False, deck_dir=None):
        self.native_objects = native_objects
        self.language = language
        self.roundtrip = roundtrip
        self.deck_dir = deck_dir


class Media:
    """Pictures of the whole deck, stored once each by content."""

    def __init__(self, package):
        self.package = package
        self.by_hash = {}

    def add(self, data, kind):
        digest = hashlib.sha1(data).hexdigest()
        if digest not in self.by_hash:
            name = f"ppt/media/image{len(self.by_hash) + 1}.{ 'jpeg' if kind == 'jpeg' else kind}"
            self.package.add(name, data)
            self.by_hash[digest] = name
        return self.by_hash[digest]


class SlideBuilder:
    def __init__(self, path, root, part_name, package, media, options):
        self.path = str(path)
        self.root = root
        self.part = part_name
        self.package = package
        self.media = media
        self.options = options
        self.ids = rules.index_ids(root)
        self.sheet = sm.StyleSheet(root)
        self.paint = dr.Paint(self.ids)
        self.shapes = []
        self.next_id = 2
        self.formulas = 0
        self.native_objects = 0
        self.use_stack = []

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def build(self):
        view = self.view_box()
        matrix = sm.IDENTITY
        if view:
            vx, vy, vw, vh = view
            matrix = (1.0, 0.0, 0.0, 1.0, -vx, -vy)
        style = {"fill": "black", "font-size": "16", "font-family": "sans-serif", "color": "black"}
        for child in self.root:
            self.visit(child, style, matrix, 1.0, None, 1)
        return "".join(self.shapes)

    def view_box(self):
        values = sm.numbers(self.root.get("viewBox"))
        return values if len(values) == 4 and values[2] > 0 and values[3] > 0 else None

    # -- walking -------------------------------------------------------------------------------------------------

    def visit(self, node, parent_style, matrix, opacity, effect, depth):
        name = sm.local(node.tag)
        if not name or name in SKIPPED or depth > MAX_DEPTH:
            return
        style = sm.cascade(parent_style, node, self.sheet)
        if style.get("display") == "none":
            return
        layer = (node.get("data-pptx-layer") or "").strip().lower()
        if self.options.roundtrip and layer in ("master", "layout"):
            return
        matrix = sm.multiply(matrix, sm.parse_transform(node.get("transform")))
        opacity *= max(0.0, min(1.0, sm.number(style.get("opacity", "1"), 1.0)))
        effect = self.effect_of(style) or effect
        replace = (node.get("data-pptx-replace-with") or "").strip().lower()
        if replace == "formula" and self.block_formula(node, style, matrix):
            return
        if replace in ("table", "chart") and self.options.native_objects and self.native_object(node, replace, matrix):
            return
        if name in rules.CONTAINERS:
            for child in node:
                self.visit(child, style, matrix, opacity, effect, depth + 1)
        elif name == "use":
            self.use(node, style, matrix, opacity, effect, depth)
        elif style.get("visibility") in ("hidden", "collapse"):
            return
        elif name in ("rect", "circle", "ellipse", "line", "polyline", "polygon", "path"):
            self.shape(node, name, style, matrix, opacity, effect)
        elif name == "text":
            self.text(node, style, matrix, opacity, effect)
        elif name == "image":
            self.picture(node, style, matrix, opacity, effect)

    def use(self, node, style, matrix, opacity, effect, depth):
        reference = sm.href(node).lstrip("#")
        target = self.ids.get(reference)
        if target is None or reference in self.use_stack:
            return
        offset = (1, 0, 0, 1, sm.length(node.get("x")), sm.length(node.get("y")))
        matrix = sm.multiply(matrix, offset)
        self.use_stack.append(reference)
        if sm.local(target.tag) == "symbol":
            symbol_style = sm.cascade(style, target, self.sheet)
            for child in target:
                self.visit(child, symbol_style, matrix, opacity, effect, depth + 1)
        else:
            self.visit(target, style, matrix, opacity, effect, depth + 1)
        self.use_stack.pop()

    def effect_of(self, style):
        value = style.get("filter")
        if not value or value == "none":
            return None
        reference = rules.url_reference(value)
        if not reference:
            return rules.css_drop_shadow(value)
        node = self.ids.get(reference)
        if node is None or not rules.is_shadow_filter(node):
            return None
        dx = dy = blur = 0.0
        shade = ("000000", 0.3)
        for primitive in node:
            kind = sm.local(primitive.tag)
            if kind == "feOffset":
                dx, dy = sm.number(primitive.get("dx")), sm.number(primitive.get("dy"))
            elif kind == "feGaussianBlur":
                blur = (sm.numbers(primitive.get("stdDeviation")) or [0.0])[0]
            elif kind == "feFlood":
                own = sm.own_style(primitive, None)
                found = sm.colour(own.get("flood-color", primitive.get("flood-color", "black"))) or ("000000", 1.0)
                shade = (found[0], found[1] * sm.number(own.get("flood-opacity", primitive.get("flood-opacity", "1")),
                                                        1.0))
            elif kind == "feColorMatrix":
                values = sm.numbers(primitive.get("values"))
                if len(values) == 20:
                    shade = (shade[0], max(0.05, min(1.0, values[18])))
        return dx, dy, blur, shade

    # -- shapes --------------------------------------------------------------------------------------------------

    def shape(self, node, name, style, matrix, opacity, effect):
        geometry = self.local_geometry(node, name, style)
        if geometry is None:
            return
        kind, data = geometry
        fill_opacity = sm.number(style.get("fill-opacity", "1"), 1.0) * opacity
        scale = math.sqrt(abs(matrix[0] * matrix[3] - matrix[1] * matrix[2]))
        sx, sy, rotation, similar = sm.decompose(matrix)
        if kind in ("rect", "ellipse") and similar and abs(sx - sy) < 1e-6:
            x, y, w, h = data[:4]
            cx, cy = sm.apply(matrix, x + w / 2, y + h / 2)
            w, h = w * sx, h * sy
            box = (cx - w / 2, cy - h / 2, w, h)
            if kind == "rect":
                rx = data[4] * sx
                geometry_xml = (dr.preset("roundRect", {"adj": int(min(50000, rx / max(1e-6, min(w, h)) * 100000))})
                                if rx > 0 else dr.preset("rect"))
            else:
                geometry_xml = dr.preset("ellipse")
            position = dr.xfrm(*box, rotation=rotation)
            size = (w, h)
        else:
            segments = sm.transform_path(self.as_path(kind, data), matrix)
            bounds = sm.path_bounds(segments)
            if bounds is None:
                return
            geometry_xml = dr.custom_geometry(segments, bounds)
            position = dr.xfrm(bounds[0], bounds[1], bounds[2] - bounds[0], bounds[3] - bounds[1])
            size = (bounds[2] - bounds[0], bounds[3] - bounds[1])
        # SVG fills open paths and polylines as if closed; only a line has nothing to fill.
        fill = ("<a:noFill/>" if name == "line"
                else self.paint.fill(style.get("fill", "black"), fill_opacity, size, _current(style)))
        markers = (bool(rules.url_reference(style.get("marker-start"))), bool(rules.url_reference(style.get("marker-end"))))
        line = dr.outline(self.paint, style, opacity, scale, size, markers)
        if fill == "<a:noFill/>" and "<a:noFill/>" in line and 'w="' not in line:
            return
        effect_xml = dr.shadow(effect, scale) if effect else ""
        shape_id = self.new_id()
        label = node.get("id") or f"{name.capitalize()} {shape_id}"
        self.shapes.append(dr.shape_xml(shape_id, label, geometry_xml, position, fill, line, effect_xml,
                                        node.get("aria-label", "")))

    def local_geometry(self, node, name, style):
        em = sm.length(style.get("font-size"), 16.0)
        get = lambda key, default=0.0: sm.length(node.get(key), default, em)  # noqa: E731
        if name == "rect":
            w, h = get("width"), get("height")
            if w <= 0 or h <= 0:
                return None
            rx = node.get("rx")
            ry = node.get("ry")
            radius = sm.length(rx if rx is not None else ry, 0.0, em)
            radius = min(radius, w / 2, h / 2)
            if rx is not None and ry is not None and abs(sm.length(rx) - sm.length(ry)) > 0.5:
                return "path", sm.rect_path(get("x"), get("y"), w, h, sm.length(rx), sm.length(ry))
            return "rect", (get("x"), get("y"), w, h, radius)
        if name == "circle":
            r = get("r")
            return ("ellipse", (get("cx") - r, get("cy") - r, 2 * r, 2 * r)) if r > 0 else None
        if name == "ellipse":
            rx, ry = get("rx"), get("ry")
            return ("ellipse", (get("cx") - rx, get("cy") - ry, 2 * rx, 2 * ry)) if rx > 0 and ry > 0 else None
        if name == "line":
            return "path", [("M", [(get("x1"), get("y1"))]), ("L", [(get("x2"), get("y2"))])]
        if name in ("polyline", "polygon"):
            values = sm.numbers(node.get("points"))
            points = list(zip(values[0::2], values[1::2]))
            if len(points) < 2:
                return None
            segments = [("M", [points[0]])] + [("L", [p]) for p in points[1:]]
            if name == "polygon":
                segments.append(("Z", []))
            return "path", segments
        try:
            segments = sm.parse_path(node.get("d"))
        except (ValueError, TypeError, IndexError):
            return None
        return ("path", segments) if segments else None

    def as_path(self, kind, data):
        if kind == "rect":
            x, y, w, h, r = data
            return sm.rect_path(x, y, w, h, r, r)
        if kind == "ellipse":
            x, y, w, h = data
            return sm.ellipse_path(x + w / 2, y + h / 2, w / 2, h / 2)
        return data

    # -- text ----------------------------------------------------------------------------------------------------

    def text(self, node, style, matrix, opacity, effect):
        lines = TextLines(self, node, style)
        lines.collect()
        groups = lines.boxes()
        for group in groups:
            self.text_box(group, style, matrix, opacity, effect, node)

    def text_box(self, group, style, matrix, opacity, effect, node):
        anchor, x, lines = group
        if not any(run for line in lines for run in line["runs"] if run[1].strip() or run[0] == "formula"):
            return
        _, _, rotation, similar = sm.decompose(matrix)
        scale = math.sqrt(abs(matrix[0] * matrix[3] - matrix[1] * matrix[2])) or 1.0
        box = self.text_frame(anchor, x, lines, matrix, scale)
        native, plain, has_formula = self.paragraphs(anchor, lines, scale, opacity)
        shape_id = self.new_id()
        label = node.get("id") or f"TextBox {shape_id}"
        effect_xml = dr.shadow(effect, scale) if effect else ""

        def body(content):
            return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name={attr(label)}/><p:cNvSpPr txBox="1"/><p:nvPr/>'
                    f'</p:nvSpPr><p:spPr>{dr.xfrm(*box, rotation=rotation if similar else 0.0)}{dr.preset("rect")}'
                    f'<a:noFill/>{effect_xml}</p:spPr><p:txBody><a:bodyPr wrap="none" lIns="0" tIns="0" rIns="0" '
                    f'bIns="0" rtlCol="0" anchor="t"><a:noAutofit/></a:bodyPr><a:lstStyle/>{content}'
                    '</p:txBody></p:sp>')

        self.shapes.append(alternate(body(native), body(plain)) if has_formula else body(native))

    def text_frame(self, anchor, x, lines, matrix, scale):
        """The text box around the lines: from the first line's ascent to the last line's descent, as wide as the
        widest line; the box does not wrap, so its width only places the anchor."""
        def size_of(line):
            return max((run[2]["size"] for run in line["runs"]), default=16.0)

        first_size = size_of(lines[0])
        width = max(sum(self.run_width(run) for run in line["runs"]) for line in lines) * 1.08 + first_size * 0.3
        top = lines[0]["y"] - first_size * 0.93
        height = max(lines[-1]["y"] + size_of(lines[-1]) * 0.32 - top, first_size * 1.2)
        left = {"start": x, "middle": x - width / 2, "end": x - width}[anchor]
        centre = sm.apply(matrix, left + width / 2, top + height / 2)
        return centre[0] - width * scale / 2, centre[1] - height * scale / 2, width * scale, height * scale

    def paragraphs(self, anchor, lines, scale, opacity):
        """The paragraphs with equations, the same with the formulas' previews, and whether any equation was made.

        Each line's spacing is the distance from the previous baseline, so the lines keep their SVG positions."""
        native, plain = [], []
        has_formula = False
        previous_y = None
        algn = {"start": "l", "middle": "ctr", "end": "r"}[anchor]
        for line in lines:
            size = max((run[2]["size"] for run in line["runs"]), default=16.0)
            pitch = (line["y"] - previous_y) if previous_y is not None else None
            previous_y = line["y"]
            spacing = (f'<a:lnSpc><a:spcPts val="{int(round(pitch * scale * 75))}"/></a:lnSpc>' if pitch and pitch > 0
                       else '<a:lnSpc><a:spcPct val="100000"/></a:lnSpc>')
            head = f'<a:pPr algn="{algn}">{spacing}<a:buNone/></a:pPr>'
            end = f'<a:endParaRPr lang={attr(self.options.language)} sz="{int(round(size * scale * 75))}"/>'
            with_math, without = [], []
            for kind, value, run_style in line["runs"]:
                omml = self.inline_formula(value, run_style, scale, opacity) if kind == "formula" else None
                if omml:
                    has_formula = True
                    with_math.append(f"<a14:m>{omml}</a14:m>")
                    without.append(self.run_xml(run_style["preview"], run_style, scale, opacity))
                    continue
                run = self.run_xml(run_style["preview"] if kind == "formula" else value, run_style, scale, opacity)
                with_math.append(run)
                without.append(run)
            native.append(f"<a:p>{head}{''.join(with_math)}{end}</a:p>")
            plain.append(f"<a:p>{head}{''.join(without)}{end}</a:p>")
        return "".join(native), "".join(plain), has_formula

    def run_width(self, run):
        kind, value, style = run
        if kind == "formula":
            value = style["preview"]
        return text_width(value, style["size"], style["bold"], style["spacing"])

    def run_xml(self, value, style, scale, opacity):
        if not value:
            return ""
        attributes = f' lang={attr(self.options.language)} sz="{max(100, int(round(style["size"] * scale * 75)))}"'
        if style["bold"]:
            attributes += ' b="1"'
        if style["italic"]:
            attributes += ' i="1"'
        if style["underline"]:
            attributes += ' u="sng"'
        if style["strike"]:
            attributes += ' strike="sngStrike"'
        if style["spacing"]:
            attributes += f' spc="{int(round(style["spacing"] * scale * 75))}"'
        if style["baseline"]:
            attributes += f' baseline="{style["baseline"]}"'
        fill = style["fill"]
        fill_xml = dr.solid(fill[0], fill[1] * opacity) if fill else "<a:noFill/>"
        latin, east_asian = style["fonts"]
        return (f'<a:r><a:rPr{attributes} dirty="0">{fill_xml}<a:latin typeface={attr(latin)}/>'
                f'<a:ea typeface={attr(east_asian)}/><a:cs typeface={attr(latin)}/></a:rPr>'
                f'<a:t>{xml_text(value)}</a:t></a:r>')

    def inline_formula(self, latex, style, scale, opacity):
        colour = style["fill"][0] if style["fill"] else None
        try:
            omml = compile_latex_to_inline_omml(latex, size=int(round(style["size"] * scale * 75)), colour=colour,
                                                language=self.options.language, declare_namespace=False)
        except (FormulaError, RecursionError):
            return None
        self.formulas += 1
        return omml

    # -- formulas, tables, charts --------------------------------------------------------------------------------

    def payload(self, node):
        meta = next((c for c in node if sm.local(c.tag) == "metadata"), None)
        if meta is None:
            return None
        try:
            value = json.loads("".join(meta.itertext()).strip() or "null")
        except ValueError:
            return None
        return value if isinstance(value, dict) else None

    def bounds(self, node, payload, matrix):
        keys = ("data-pptx-x", "data-pptx-y", "data-pptx-width", "data-pptx-height")
        values = [sm.number(node.get(k), float("nan")) for k in keys]
        if not all(math.isfinite(v) for v in values) or values[2] <= 0 or values[3] <= 0:
            values = sm.numbers((node.get("data-pptx-bounds") or "").replace(",", " "))
            if len(values) != 4 or values[2] <= 0 or values[3] <= 0:
                values = [sm.number((payload or {}).get(k), float("nan")) for k in ("x", "y", "width", "height")]
                if not all(math.isfinite(v) for v in values) or values[2] <= 0 or values[3] <= 0:
                    return None
        x, y, w, h = values
        x0, y0 = sm.apply(matrix, x, y)
        x1, y1 = sm.apply(matrix, x + w, y + h)
        return min(x0, x1), min(y0, y1), abs(x1 - x0), abs(y1 - y0)

    def block_formula(self, node, style, matrix):
        payload = self.payload(node)
        if not payload or not isinstance(payload.get("latex"), str):
            return False
        box = self.bounds(node, payload, matrix)
        if box is None:
            return False
        size = sm.number(payload.get("font_size"), 28.0)
        found = sm.colour(str(payload.get("color", "#16324F"))) or ("16324F", 1.0)
        align = str(payload.get("align", "center")).lower()
        align = align if align in ("left", "right", "center") else "center"
        latex = payload["latex"].strip()
        for opener, closer in (("$$", "$$"), ("$", "$"), ("\\[", "\\]"), ("\\(", "\\)")):
            if latex.startswith(opener) and latex.endswith(closer) and len(latex) > len(opener) + len(closer):
                latex = latex[len(opener):-len(closer)].strip()
                break
        try:
            omml = compile_latex_to_block_omml(latex, align, int(round(size * 75)), found[0],
                                               language=self.options.language, declare_namespace=False)
            preview = to_text(parse_latex_expression(latex))
        except (FormulaError, RecursionError):
            return False
        self.formulas += 1
        shape_id = self.new_id()
        algn = {"left": "l", "right": "r"}.get(align, "ctr")
        run_style = {"size": size, "bold": False, "italic": False, "underline": False, "strike": False, "spacing": 0,
                     "baseline": 0, "fill": found, "fonts": ("Cambria Math", "Cambria Math")}

        def body(paragraph):
            return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name={attr(node.get("id") or f"Equation {shape_id}")} '
                    f'descr={attr(latex)}/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr>{dr.xfrm(*box)}'
                    f'{dr.preset("rect")}<a:noFill/></p:spPr><p:txBody><a:bodyPr wrap="square" lIns="0" tIns="0" '
                    f'rIns="0" bIns="0" anchor="ctr"><a:normAutofit/></a:bodyPr><a:lstStyle/><a:p><a:pPr algn="{algn}"/>'
                    f'{paragraph}</a:p></p:txBody></p:sp>')

        self.shapes.append(alternate(body(f"<a14:m>{omml}</a14:m>"),
                                     body(self.run_xml(preview, run_style, 1.0, 1.0))))
        return True

    def native_object(self, node, kind, matrix):
        payload = self.payload(node)
        if payload is None:
            return False
        box = self.bounds(node, payload, matrix)
        if box is None:
            return False
        shape_id = self.new_id()
        try:
            if kind == "table":
                xml = tables.table_frame(shape_id, node.get("id") or f"Table {shape_id}", box, payload,
                                         self.options.language)
            else:
                xml = charts.chart_frame(shape_id, node.get("id") or f"Chart {shape_id}", box, payload,
                                         self.package, self.part)
        except (ValueError, TypeError, KeyError):
            return False
        self.shapes.append(xml)
        self.native_objects += 1
        return True

    # -- pictures ------------------------------------------------------------------------------------------------

    def picture(self, node, style, matrix, opacity, effect):
        loaded = load_picture(sm.href(node), self.path, self.options.deck_dir)
        if loaded is None:
            return
        data, image_kind, natural = loaded
        x, y = sm.length(node.get("x")), sm.length(node.get("y"))
        w = sm.length(node.get("width"), natural[0])
        h = sm.length(node.get("height"), natural[1])
        if w <= 0 or h <= 0:
            return
        placed, crop = fit_picture(natural, (x, y, w, h), node.get("preserveAspectRatio", "xMidYMid meet"))
        geometry = dr.preset("rect")
        clip = self.ids.get(rules.url_reference(style.get("clip-path")) or "")
        clipped = self.clip_box(clip) if clip is not None else None
        if clipped:
            placed, crop, geometry = clip_picture(placed, crop, clipped)
        px, py, pw, ph = placed
        sx, sy, rotation, similar = sm.decompose(matrix)
        centre = sm.apply(matrix, px + pw / 2, py + ph / 2)
        width, height = pw * sx, ph * sy
        target = self.media.add(data, image_kind)
        rid = self.package.relate(self.part, "image", "../media/" + target.rsplit("/", 1)[-1])
        source_rect = "".join(f' {key}="{int(round(value * 100000))}"' for key, value in zip("ltrb", crop) if value > 1e-4)
        alpha = f'<a:alphaModFix amt="{int(round(opacity * 100000))}"/>' if opacity < 0.999 else ""
        shape_id = self.new_id()
        effect_xml = dr.shadow(effect, sx) if effect else ""
        self.shapes.append(
            f'<p:pic><p:nvPicPr><p:cNvPr id="{shape_id}" name={attr(node.get("id") or f"Picture {shape_id}")} '
            f'descr={attr(node.get("aria-label") or os.path.basename(sm.href(node))[:120])}/><p:cNvPicPr>'
            '<a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>'
            f'<p:blipFill><a:blip r:embed="{rid}">{alpha}</a:blip><a:srcRect{source_rect}/><a:stretch><a:fillRect/>'
            f'</a:stretch></p:blipFill><p:spPr>'
            f'{dr.xfrm(centre[0] - width / 2, centre[1] - height / 2, width, height, rotation if similar else 0.0)}'
            f'{geometry}{effect_xml}</p:spPr></p:pic>')

    def clip_box(self, clip):
        shape = next((c for c in clip if sm.local(c.tag) in ("rect", "circle", "ellipse")), None)
        if shape is None:
            return None
        matrix = sm.parse_transform(shape.get("transform"))
        kind, data = self.local_geometry(shape, sm.local(shape.tag), {}) or (None, None)
        if kind is None:
            return None
        x, y, w, h = data[:4]
        x0, y0 = sm.apply(matrix, x, y)
        x1, y1 = sm.apply(matrix, x + w, y + h)
        radius = data[4] if kind == "rect" else 0.0
        return kind, (min(x0, x1), min(y0, y1), abs(x1 - x0), abs(y1 - y0)), radius


def load_picture(reference, slide_path, deck_dir):
    """(bytes, "png" | "jpeg" | "gif", natural size) of an <image> reference, or None when it cannot be used.

    The type comes from the picture itself, so a PNG saved as .jpg still goes into the deck as what it is."""
    kind, payload = rules.picture_source(reference, slide_path, deck_dir)
    if kind == "error":
        return None
    if kind == "file":
        with open(payload, "rb") as stream:
            data = stream.read()
        image_kind = rules.PICTURE_TYPES.get(payload.rsplit(".", 1)[-1].lower())
    else:
        image_kind, data = payload
    try:
        from PIL import Image
        with Image.open(io.BytesIO(data)) as image:
            natural = image.size
            detected = (image.format or "").lower()
    except Exception:  # noqa: BLE001 - any unreadable picture is left out of the slide
        return None
    image_kind = {"jpeg": "jpeg", "png": "png", "gif": "gif"}.get(detected, image_kind)
    return (data, image_kind, natural) if image_kind in ("png", "jpeg", "gif") else None


def fit_picture(natural, box, aspect):
    """The placed rectangle and the crop fractions (left, top, right, bottom) of a picture in its box."""
    x, y, w, h = box
    nw, nh = natural
    parts = (aspect or "").split()
    align = parts[0] if parts else "xMidYMid"
    mode = parts[1] if len(parts) > 1 else "meet"
    if align == "none" or nw <= 0 or nh <= 0:
        return box, (0.0, 0.0, 0.0, 0.0)
    fx = {"xMin": 0.0, "xMid": 0.5, "xMax": 1.0}.get(align[:4], 0.5)
    fy = {"YMin": 0.0, "YMid": 0.5, "YMax": 1.0}.get(align[4:], 0.5)
    if mode == "slice":
        scale = max(w / nw, h / nh)
        sw, sh = nw * scale, nh * scale
        crop_x = (sw - w) / sw
        crop_y = (sh - h) / sh
        return box, (crop_x * fx, crop_y * fy, crop_x * (1 - fx), crop_y * (1 - fy))
    scale = min(w / nw, h / nh)
    sw, sh = nw * scale, nh * scale
    return (x + (w - sw) * fx, y + (h - sh) * fy, sw, sh), (0.0, 0.0, 0.0, 0.0)


def clip_picture(placed, crop, clipped):
    """Narrow a placed picture to its clip rectangle, with the clip's outline as the picture's geometry."""
    kind, (cx, cy, cw, ch), radius = clipped
    px, py, pw, ph = placed
    left, top = max(px, cx), max(py, cy)
    right, bottom = min(px + pw, cx + cw), min(py + ph, cy + ch)
    if right <= left or bottom <= top:
        return placed, crop, dr.preset("rect")
    l, t, r, b = crop
    visible_w = 1 - l - r
    visible_h = 1 - t - b
    crop = (l + (left - px) / pw * visible_w, t + (top - py) / ph * visible_h,
            r + (px + pw - right) / pw * visible_w, b + (py + ph - bottom) / ph * visible_h)
    box = (left, top, right - left, bottom - top)
    if kind == "ellipse":
        geometry = dr.preset("ellipse")
    elif radius > 0:
        geometry = dr.preset("roundRect", {"adj": int(min(50000, radius / max(1e-6, min(box[2], box[3])) * 100000))})
    else:
        geometry = dr.preset("rect")
    return box, crop, geometry


def alternate(choice, fallback):
    """A shape with equations for readers that know them and plain text for the rest."""
    return (f'<mc:AlternateContent><mc:Choice Requires="a14">{choice}</mc:Choice>'
            f"<mc:Fallback>{fallback}</mc:Fallback></mc:AlternateContent>")


def _current(style):
    value = sm.colour(style.get("color", "black"))
    return value[0] if value else "000000"


class TextLines:
    """The lines of one <text>: a tspan with its own x, y or dy begins a new line."""

    def __init__(self, builder, node, style):
        self.builder = builder
        self.node = node
        self.style = style
        self.lines = []
        self.preserve = node.get("{http://www.w3.org/XML/1998/namespace}space") == "preserve"

    def run_style(self, style):
        size = sm.length(style.get("font-size"), 16.0)
        weight = (style.get("font-weight") or "normal").lower()
        bold = weight in ("bold", "bolder") or (weight.isdigit() and int(weight) >= 600)
        decoration = (style.get("text-decoration") or "").lower()
        shift = (style.get("baseline-shift") or "").lower()
        baseline = 30000 if shift == "super" else -25000 if shift == "sub" else 0
        fill = style.get("fill", "black")
        reference = rules.url_reference(fill)
        if reference:
            stops = self.builder.paint.stops(self.builder.ids.get(reference), 1.0) if reference in self.builder.ids else []
            found = (stops[0][1], stops[0][2]) if stops else ("000000", 1.0)
        else:
            found = sm.colour(fill, _current(style))
            if found is not None:
                found = (found[0], found[1] * sm.number(style.get("fill-opacity", "1"), 1.0))
        return {"size": size, "bold": bold, "italic": (style.get("font-style") or "") in ("italic", "oblique"),
                "underline": "underline" in decoration, "strike": "line-through" in decoration,
                "spacing": sm.length(style.get("letter-spacing"), 0.0) if style.get("letter-spacing") not in (
                    None, "normal") else 0.0,
                "baseline": baseline, "fill": found, "fonts": font_families(style.get("font-family")),
                "anchor": (style.get("text-anchor") or "start").lower()}

    def start_line(self, x, y, anchor):
        self.lines.append({"x": x, "y": y, "anchor": anchor if anchor in ("start", "middle", "end") else "start",
                           "runs": []})

    def add(self, value, style):
        if value is None:
            return
        if not self.preserve:
            value = " ".join(value.replace("\n", " ").replace("\t", " ").split(" "))
            while "  " in value:
                value = value.replace("  ", " ")
        if value:
            self.lines[-1]["runs"].append(("text", value, style))

    def collect(self):
        first = self.run_style(self.style)
        x = (sm.numbers(self.node.get("x")) or [0.0])[0] + (sm.numbers(self.node.get("dx")) or [0.0])[0]
        y = (sm.numbers(self.node.get("y")) or [0.0])[0] + (sm.numbers(self.node.get("dy")) or [0.0])[0]
        self.start_line(x, y, first["anchor"])
        self.add(self.node.text, first)
        for child in self.node:
            self.child(child, self.style, 1)
            self.add(child.tail, first)
        for line in self.lines:
            self.trim(line)

    def child(self, node, parent_style, depth):
        if sm.local(node.tag) != "tspan" or depth > MAX_DEPTH:
            return
        style = sm.cascade(parent_style, node, self.builder.sheet)
        if style.get("display") == "none":
            return
        run = self.run_style(style)
        has_x, has_y = node.get("x") is not None, node.get("y") is not None
        dy = (sm.numbers(node.get("dy")) or [0.0])[0]
        if has_x or has_y or abs(dy) > 0.01 and run["baseline"] == 0:
            current = self.lines[-1]
            x = (sm.numbers(node.get("x")) or [current["x"]])[0] if has_x else current["x"]
            y = (sm.numbers(node.get("y")) or [current["y"]])[0] if has_y else current["y"] + dy
            if has_x or abs(y - current["y"]) > 0.01:
                if current["runs"]:
                    self.start_line(x, y, run["anchor"])
                else:
                    current.update(x=x, y=y, anchor=run["anchor"])
        latex = node.get("data-pptx-inline-formula")
        if latex is not None and latex.strip():
            run["preview"] = "".join(node.itertext()).strip() or latex
            self.lines[-1]["runs"].append(("formula", latex.strip(), run))
            return
        self.add(node.text, run)
        for grandchild in node:
            self.child(grandchild, style, depth + 1)
            self.add(grandchild.tail, run)

    def trim(self, line):
        runs = line["runs"]
        if self.preserve or not runs:
            return
        if runs[0][0] == "text":
            runs[0] = ("text", runs[0][1].lstrip(), runs[0][2])
        if runs[-1][0] == "text":
            runs[-1] = ("text", runs[-1][1].rstrip(), runs[-1][2])
        line["runs"] = [run for run in runs if run[0] == "formula" or run[1]]

    def boxes(self):
        """Lines grouped into text boxes: consecutive lines sharing x and anchor share a box."""
        groups = []
        for line in self.lines:
            if not line["runs"]:
                continue
            if groups and groups[-1][0] == line["anchor"] and abs(groups[-1][1] - line["x"]) < 0.5 and \
                    line["y"] > groups[-1][2][-1]["y"]:
                groups[-1][2].append(line)
            else:
                groups.append((line["anchor"], line["x"], [line]))
        return groups
