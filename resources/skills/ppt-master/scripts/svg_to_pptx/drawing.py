"""DrawingML pieces: positions, fills, outlines, effects and geometry of one shape."""

import math

from . import svgmodel as sm
from .package import attr

EMU_PER_PX = 9525


def emu(value):
    return int(round(value * EMU_PER_PX))


def xfrm(x, y, w, h, rotation=0.0, flip_h=False, flip_v=False, tag="a:xfrm"):
    extra = ""
    if abs(rotation) > 0.01:
        extra += f' rot="{int(round((rotation % 360) * 60000))}"'
    if flip_h:
        extra += ' flipH="1"'
    if flip_v:
        extra += ' flipV="1"'
    return (f'<{tag}{extra}><a:off x="{emu(x)}" y="{emu(y)}"/><a:ext cx="{max(0, emu(w))}" cy="{max(0, emu(h))}"/>'
            f'</{tag}>')


def colour_xml(hex_value, alpha=1.0):
    inner = f'<a:alpha val="{int(round(alpha * 100000))}"/>' if alpha < 0.999 else ""
    return f'<a:srgbClr val="{hex_value}">{inner}</a:srgbClr>'


def solid(hex_value, alpha=1.0):
    return f"<a:solidFill>{colour_xml(hex_value, alpha)}</a:solidFill>"


class Paint:
    """Resolves fill and stroke paints, including gradients, for one document."""

    def __init__(self, ids):
        self.ids = ids

    def stops(self, gradient, opacity):
        seen = set()
        node = gradient
        while node is not None and not [c for c in node if sm.local(c.tag) == "stop"]:
            reference = sm.href(node).lstrip("#")
            if not reference or reference in seen:
                return []
            seen.add(reference)
            node = self.ids.get(reference)
        if node is None:
            return []
        out = []
        for stop in node:
            if sm.local(stop.tag) != "stop":
                continue
            style = sm.own_style(stop, None)
            offset = style.get("offset", stop.get("offset", "0"))
            position = sm.number(offset[:-1]) / 100 if offset.strip().endswith("%") else sm.number(offset)
            value = sm.colour(style.get("stop-color", "black")) or ("000000", 0.0)
            alpha = value[1] * sm.number(style.get("stop-opacity", "1"), 1.0) * opacity
            out.append((max(0.0, min(1.0, position)), value[0], alpha))
        return out

    def gradient(self, gradient, opacity, box):
        stops = self.stops(gradient, opacity)
        if not stops:
            return None
        items = "".join(f'<a:gs pos="{int(round(p * 100000))}">{colour_xml(c, a)}</a:gs>' for p, c, a in stops)
        if sm.local(gradient.tag) == "radialGradient":
            return (f'<a:gradFill rotWithShape="1"><a:gsLst>{items}</a:gsLst><a:path path="circle">'
                    '<a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path></a:gradFill>')
        x1 = self._coordinate(gradient, "x1", 0.0)
        y1 = self._coordinate(gradient, "y1", 0.0)
        x2 = self._coordinate(gradient, "x2", 1.0)
        y2 = self._coordinate(gradient, "y2", 0.0)
        width, height = box
        user_space = gradient.get("gradientUnits") == "userSpaceOnUse"
        dx = (x2 - x1) if user_space else (x2 - x1) * width
        dy = (y2 - y1) if user_space else (y2 - y1) * height
        angle = math.degrees(math.atan2(dy, dx)) % 360 if (dx or dy) else 0.0
        return (f'<a:gradFill rotWithShape="1"><a:gsLst>{items}</a:gsLst>'
                f'<a:lin ang="{int(round(angle * 60000))}" scaled="0"/></a:gradFill>')

    def _coordinate(self, gradient, key, default):
        value = gradient.get(key)
        if value is None:
            reference = sm.href(gradient).lstrip("#")
            parent = self.ids.get(reference)
            if parent is not None and parent is not gradient:
                value = parent.get(key)
        if value is None:
            return default
        value = value.strip()
        return sm.number(value[:-1]) / 100 if value.endswith("%") else sm.number(value, default)

    def fill(self, value, opacity, box, current):
        reference = _url(value)
        if reference:
            node = self.ids.get(reference)
            if node is not None and sm.local(node.tag) in ("linearGradient", "radialGradient"):
                return self.gradient(node, opacity, box) or "<a:noFill/>"
            return "<a:noFill/>"
        resolved = sm.colour(value, current)
        if resolved is None:
            return "<a:noFill/>"
        return solid(resolved[0], resolved[1] * opacity)


def _url(value):
    if value and value.strip().startswith("url("):
        return value.strip()[4:].strip(")'\" ").lstrip("#")
    return None


DASHES = [(0.0, None), (1.5, "sysDot"), (3.5, "sysDash"), (6.0, "dash"), (1e9, "lgDash")]


def outline(paint, style, opacity, scale, box, markers=(False, False)):
    stroke = style.get("stroke")
    if stroke in (None, "none") or not stroke:
        return "<a:ln><a:noFill/></a:ln>"
    width = sm.length(style.get("stroke-width", "1"), 1.0) * scale
    if width <= 0:
        return "<a:ln><a:noFill/></a:ln>"
    stroke_opacity = sm.number(style.get("stroke-opacity", "1"), 1.0) * opacity
    fill = paint.fill(stroke, stroke_opacity, box, _current(style))
    cap = {"round": ' cap="rnd"', "square": ' cap="sq"'}.get(style.get("stroke-linecap"), ' cap="flat"')
    join = {"round": "<a:round/>", "bevel": "<a:bevel/>"}.get(style.get("stroke-linejoin"), '<a:miter lim="800000"/>')
    dash = ""
    dashes = sm.numbers(style.get("stroke-dasharray"))
    if dashes and any(dashes):
        ratio = (dashes[0] * scale) / max(width, 0.01)
        name = next(n for limit, n in DASHES if ratio <= limit) or "sysDot"
        dash = f'<a:prstDash val="{name}"/>'
    head = '<a:headEnd type="triangle" w="med" len="med"/>' if markers[0] else ""
    tail = '<a:tailEnd type="triangle" w="med" len="med"/>' if markers[1] else ""
    return f'<a:ln w="{emu(width)}"{cap}>{fill}{dash}{join}{head}{tail}</a:ln>'


def _current(style):
    value = sm.colour(style.get("color", "black"))
    return value[0] if value else "000000"


def shadow(parameters, scale):
    """An outer shadow from (dx, dy, blur, (hex, alpha))."""
    dx, dy, blur, (hex_value, alpha) = parameters
    distance = math.hypot(dx, dy) * scale
    direction = math.degrees(math.atan2(dy, dx)) % 360
    return (f'<a:effectLst><a:outerShdw blurRad="{emu(blur * 2 * scale)}" dist="{emu(distance)}" '
            f'dir="{int(round(direction * 60000))}" algn="ctr" rotWithShape="0">{colour_xml(hex_value, alpha)}'
            '</a:outerShdw></a:effectLst>')


def custom_geometry(segments, bounds):
    """A custGeom for absolute path segments inside the given bounds (x0, y0, x1, y1), in EMU."""
    x0, y0, x1, y1 = bounds
    width = max(1, emu(x1 - x0))
    height = max(1, emu(y1 - y0))
    body = []

    def point(p):
        return f'<a:pt x="{emu(p[0] - x0)}" y="{emu(p[1] - y0)}"/>'

    for kind, points in segments:
        if kind == "M":
            body.append(f"<a:moveTo>{point(points[0])}</a:moveTo>")
        elif kind == "L":
            body.append(f"<a:lnTo>{point(points[0])}</a:lnTo>")
        elif kind == "C":
            body.append("<a:cubicBezTo>" + "".join(point(p) for p in points) + "</a:cubicBezTo>")
        elif kind == "Q":
            body.append("<a:quadBezTo>" + "".join(point(p) for p in points) + "</a:quadBezTo>")
        elif kind == "Z":
            body.append("<a:close/>")
    return ('<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/>'
            f'<a:pathLst><a:path w="{width}" h="{height}">{"".join(body)}</a:path></a:pathLst></a:custGeom>')


def preset(name, adjust=None):
    values = "".join(f'<a:gd name="{key}" fmla="val {value}"/>' for key, value in (adjust or {}).items())
    return f'<a:prstGeom prst="{name}"><a:avLst>{values}</a:avLst></a:prstGeom>'


def shape_xml(shape_id, name, geometry_xml, position_xml, fill_xml, line_xml, effect_xml="", description=""):
    descr = f" descr={attr(description)}" if description else ""
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name={attr(name)}{descr}/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
            f'<p:spPr>{position_xml}{geometry_xml}{fill_xml}{line_xml}{effect_xml}</p:spPr></p:sp>')
