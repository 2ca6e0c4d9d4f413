"""Reading slide SVG: parsing, the style cascade, colours, lengths, transforms and path data.

Everything here is pure reading; the converter and the quality checker both build on it, so that what the
checker accepts is exactly what the converter understands.
"""

import math
import re

from lxml import etree

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"

# Properties that inherit down the tree, as SVG defines them (the subset this tool reads).
INHERITED = {
    "fill", "fill-opacity", "stroke", "stroke-width", "stroke-opacity", "stroke-dasharray", "stroke-linecap",
    "stroke-linejoin", "font-family", "font-size", "font-weight", "font-style", "text-anchor", "text-decoration",
    "letter-spacing", "visibility", "color", "fill-rule", "line-height", "white-space",
}
PRESENTATION = INHERITED | {"opacity", "display", "filter", "clip-path", "mask", "stop-color", "stop-opacity",
                            "marker-start", "marker-end", "marker-mid", "mix-blend-mode", "transform-origin",
                            "dominant-baseline", "alignment-baseline", "baseline-shift"}


def local(tag):
    """The element name without its namespace; comments and processing instructions give ""."""
    if not isinstance(tag, str):
        return ""
    return tag.rsplit("}", 1)[-1]


def parse_file(path):
    parser = etree.XMLParser(remove_comments=True, resolve_entities=False, no_network=True, huge_tree=False)
    return etree.parse(str(path), parser).getroot()


def parse_text(text):
    parser = etree.XMLParser(remove_comments=True, resolve_entities=False, no_network=True)
    return etree.fromstring(text.encode("utf-8") if isinstance(text, str) else text, parser)


def href(element):
    return element.get("{%s}href" % XLINK_NS) or element.get("href") or ""


# ---------------------------------------------------------------------------------------------------------------
# Numbers and lengths

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
UNITS = {"": 1.0, "px": 1.0, "pt": 96 / 72, "pc": 16.0, "mm": 96 / 25.4, "cm": 96 / 2.54, "in": 96.0}


def number(text, default=0.0):
    try:
        value = float(str(text).strip())
        return value if math.isfinite(value) else default
    except (TypeError, ValueError):
        return default


def length(text, default=0.0, em=16.0, percent_of=None):
    """A length in slide pixels; em and % are resolved against the given sizes."""
    if text is None:
        return default
    match = re.fullmatch(r"\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*([a-z%]*)\s*", str(text))
    if not match:
        return default
    value, unit = float(match.group(1)), match.group(2)
    if unit == "%":
        return value / 100 * (percent_of if percent_of is not None else 0)
    if unit in ("em", "rem"):
        return value * em
    if unit == "ex":
        return value * em / 2
    return value * UNITS.get(unit, 1.0)


def numbers(text):
    return [float(n) for n in NUMBER.findall(text or "")]


# ---------------------------------------------------------------------------------------------------------------
# Colours

NAMED = {
    "black": "000000", "white": "FFFFFF", "red": "FF0000", "green": "008000", "blue": "0000FF", "yellow": "FFFF00",
    "gray": "808080", "grey": "808080", "silver": "C0C0C0", "maroon": "800000", "purple": "800080",
    "fuchsia": "FF00FF", "lime": "00FF00", "olive": "808000", "navy": "000080", "teal": "008080", "aqua": "00FFFF",
    "orange": "FFA500", "darkgray": "A9A9A9", "darkgrey": "A9A9A9", "lightgray": "D3D3D3", "lightgrey": "D3D3D3",
    "gainsboro": "DCDCDC", "whitesmoke": "F5F5F5", "dimgray": "696969", "crimson": "DC143C", "tomato": "FF6347",
    "gold": "FFD700", "steelblue": "4682B4", "royalblue": "4169E1", "skyblue": "87CEEB", "slategray": "708090",
    "darkblue": "00008B", "darkred": "8B0000", "darkgreen": "006400", "coral": "FF7F50", "indigo": "4B0082",
    "transparent": None,
}


def colour(text, current="000000"):
    """(hex RRGGBB, alpha 0..1) for an SVG colour, or None for none/transparent/unknown."""
    if text is None:
        return None
    text = text.strip()
    low = text.lower()
    if low in ("none", "", "transparent"):
        return None
    if low == "currentcolor":
        return (current or "000000", 1.0)
    if low.startswith("#"):
        digits = low[1:]
        if len(digits) in (3, 4):
            digits = "".join(c * 2 for c in digits)
        if len(digits) == 6 and re.fullmatch(r"[0-9a-f]{6}", digits):
            return (digits.upper(), 1.0)
        if len(digits) == 8 and re.fullmatch(r"[0-9a-f]{8}", digits):
            return (digits[:6].upper(), int(digits[6:], 16) / 255)
        return None
    match = re.fullmatch(r"rgba?\(([^)]*)\)", low)
    if match:
        parts = [p for p in re.split(r"[\s,/]+", match.group(1)) if p]
        if len(parts) < 3:
            return None
        channels = []
        for part in parts[:3]:
            value = float(part[:-1]) * 255 / 100 if part.endswith("%") else number(part)
            channels.append(max(0, min(255, round(value))))
        alpha = 1.0
        if len(parts) > 3:
            alpha = float(parts[3][:-1]) / 100 if parts[3].endswith("%") else number(parts[3], 1.0)
        return ("%02X%02X%02X" % tuple(channels), max(0.0, min(1.0, alpha)))
    if low in NAMED and NAMED[low]:
        return (NAMED[low], 1.0)
    return None


def hex_colour(value, default):
    """RRGGBB of a colour written in a payload, or the default when it is not one."""
    found = colour(str(value)) if value is not None else None
    return found[0] if found else default


# ---------------------------------------------------------------------------------------------------------------
# Transforms: affine matrices as (a, b, c, d, e, f), mapping (x, y) to (a x + c y + e, b x + d y + f)

IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def multiply(m, n):
    """m applied after n."""
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e,
            b * e2 + d * f2 + f)


def apply(m, x, y):
    a, b, c, d, e, f = m
    return (a * x + c * y + e, b * x + d * y + f)


def parse_transform(text):
    matrix = IDENTITY
    for name, args in re.findall(r"([a-zA-Z]+)\s*\(([^)]*)\)", text or ""):
        v = numbers(args)
        name = name.lower()
        if name == "matrix" and len(v) == 6:
            step = tuple(v)
        elif name == "translate" and v:
            step = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale" and v:
            step = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate" and v:
            r = math.radians(v[0])
            step = (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)
            if len(v) == 3:
                step = multiply(multiply((1, 0, 0, 1, v[1], v[2]), step), (1, 0, 0, 1, -v[1], -v[2]))
        elif name == "skewx" and v:
            step = (1, 0, math.tan(math.radians(v[0])), 1, 0, 0)
        elif name == "skewy" and v:
            step = (1, math.tan(math.radians(v[0])), 0, 1, 0, 0)
        else:
            continue
        matrix = multiply(matrix, step)
    return matrix


def decompose(m):
    """(scale x, scale y, rotation in degrees, is a pure rotation-and-scale without skew or mirror)."""
    a, b, c, d, _, _ = m
    sx = math.hypot(a, b)
    sy = math.hypot(c, d)
    rotation = math.degrees(math.atan2(b, a))
    det = a * d - b * c
    orthogonal = abs(a * c + b * d) < 1e-6 * max(1.0, sx * sy)
    return sx, sy, rotation, orthogonal and det > 0


def axis_aligned(m):
    a, b, c, d, _, _ = m
    return abs(b) < 1e-9 and abs(c) < 1e-9 and a > 0 and d > 0


# ---------------------------------------------------------------------------------------------------------------
# Styles: inline style, presentation attributes and simple <style> rules (type and class selectors)

def declarations(text):
    out = {}
    for item in (text or "").split(";"):
        if ":" in item:
            key, value = item.split(":", 1)
            key = key.strip().lower()
            if key:
                out[key] = value.replace("!important", "").strip()
    return out


class StyleSheet:
    """The rules of the document's <style> elements that this tool understands; others are counted."""

    def __init__(self, root):
        self.rules = []  # (kind, name, declarations, order)
        self.unsupported = []
        for node in root.iter():
            if local(node.tag) != "style":
                continue
            text = re.sub(r"/\*.*?\*/", "", "".join(node.itertext()), flags=re.S)
            for selectors, body in re.findall(r"([^{}]+)\{([^{}]*)\}", text):
                decls = declarations(body)
                for selector in selectors.split(","):
                    selector = selector.strip()
                    if re.fullmatch(r"\.[A-Za-z_][\w-]*", selector):
                        self.rules.append(("class", selector[1:], decls))
                    elif re.fullmatch(r"[A-Za-z]+", selector):
                        self.rules.append(("type", selector, decls))
                    elif re.fullmatch(r"#[A-Za-z_][\w-]*", selector):
                        self.rules.append(("id", selector[1:], decls))
                    elif selector.startswith("@"):
                        continue
                    else:
                        self.unsupported.append(selector)

    def for_element(self, element):
        classes = (element.get("class") or "").split()
        out = {}
        for kind in ("type", "class", "id"):
            for rule_kind, name, decls in self.rules:
                if rule_kind != kind:
                    continue
                if (kind == "type" and name == local(element.tag)) or (kind == "class" and name in classes) or (
                        kind == "id" and name == element.get("id")):
                    out.update(decls)
        return out


def own_style(element, sheet):
    """The properties set on the element itself: attributes, then style rules, then the style attribute."""
    out = {}
    for key in PRESENTATION:
        value = element.get(key)
        if value is not None:
            out[key] = value.strip()
    if sheet is not None:
        out.update(sheet.for_element(element))
    out.update(declarations(element.get("style")))
    return out


def cascade(parent_style, element, sheet):
    """The computed style of an element given its parent's computed style."""
    style = {key: value for key, value in parent_style.items() if key in INHERITED}
    for key, value in own_style(element, sheet).items():
        if value != "inherit":
            style[key] = value
    return style


# ---------------------------------------------------------------------------------------------------------------
# Path data: parsed into absolute segments M, L, C, Q, Z (arcs become cubic curves)

def _tokens(d):
    for match in re.finditer(r"([MmLlHhVvCcSsQqTtAaZz])|([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)", d or ""):
        yield match.group(1) or float(match.group(2))


def parse_path(d):
    """List of (command, points) with absolute coordinates; commands M, L, C, Q, Z (arcs become curves)."""
    text = re.sub(r"([aA][^a-zA-Z]*)", lambda m: _split_arc_flags(m.group(1)), d or "")
    return PathReader(list(_tokens(text))).read()


class PathReader:
    """Path data as a small state machine: the pen, the subpath's start and the last control point."""

    ARGUMENTS = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "A": 7}

    def __init__(self, tokens):
        self.tokens = tokens
        self.index = 0
        self.out = []
        self.x = self.y = self.start_x = self.start_y = 0.0
        self.control = None
        self.last = None

    def read(self):
        command = None
        while self.index < len(self.tokens):
            token = self.tokens[self.index]
            if isinstance(token, str):
                if command is None and token not in "Mm":
                    raise ValueError("path data does not begin with a move")
                command = token
                self.index += 1
                if command in "Zz":
                    self.close()
                    continue
            elif command is None:
                raise ValueError("path data does not begin with a command")
            kind = command.upper()
            values = self.take(self.ARGUMENTS[kind])
            origin = (self.x, self.y) if command.islower() else (0.0, 0.0)
            getattr(self, "segment_" + kind)(values, origin)
            if kind == "M":
                command = "l" if command.islower() else "L"
        return self.out

    def take(self, count):
        values = self.tokens[self.index:self.index + count]
        if len(values) < count or any(isinstance(v, str) for v in values):
            raise ValueError("path data ends early")
        self.index += count
        return values

    def emit(self, kind, points, control=None):
        self.out.append((kind, points))
        self.x, self.y = points[-1]
        self.control, self.last = control, kind

    def close(self):
        self.out.append(("Z", []))
        self.x, self.y = self.start_x, self.start_y
        self.control, self.last = None, "Z"

    def segment_M(self, values, origin):
        self.emit("M", [(values[0] + origin[0], values[1] + origin[1])])
        self.start_x, self.start_y = self.x, self.y

    def segment_L(self, values, origin):
        self.emit("L", [(values[0] + origin[0], values[1] + origin[1])])

    def segment_H(self, values, origin):
        self.emit("L", [(values[0] + origin[0], self.y)])

    def segment_V(self, values, origin):
        self.emit("L", [(self.x, values[0] + origin[1])])

    def segment_C(self, values, origin):
        c1 = (values[0] + origin[0], values[1] + origin[1])
        self.cubic(c1, values[2:], origin)

    def segment_S(self, values, origin):
        c1 = (2 * self.x - self.control[0], 2 * self.y - self.control[1]) if self.last == "C" else (self.x, self.y)
        self.cubic(c1, values, origin)

    def cubic(self, c1, rest, origin):
        c2 = (rest[0] + origin[0], rest[1] + origin[1])
        self.emit("C", [c1, c2, (rest[2] + origin[0], rest[3] + origin[1])], c2)

    def segment_Q(self, values, origin):
        c = (values[0] + origin[0], values[1] + origin[1])
        self.emit("Q", [c, (values[2] + origin[0], values[3] + origin[1])], c)

    def segment_T(self, values, origin):
        c = (2 * self.x - self.control[0], 2 * self.y - self.control[1]) if self.last == "Q" else (self.x, self.y)
        self.emit("Q", [c, (values[0] + origin[0], values[1] + origin[1])], c)

    def segment_A(self, values, origin):
        rx, ry, angle, large, sweep, px, py = values
        end = (px + origin[0], py + origin[1])
        for curve in arc_to_curves((self.x, self.y), rx, ry, angle, bool(large), bool(sweep), end):
            self.out.append(("C", curve))
        self.x, self.y = end
        self.control, self.last = None, "A"


def _split_arc_flags(chunk):
    """Insert blanks between compact arc flags, which SVG allows to be written as single digits."""
    command, rest = chunk[0], chunk[1:]
    numbers_found = [m.group(0) for m in re.finditer(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", rest)]
    out = []
    index = 0
    for value in numbers_found:
        position = index % 7
        if position in (3, 4) and len(value) > 1 and value[0] in "01" and not value.startswith(("0.", "1.")):
            out.append(value[0])
            index += 1
            remainder = value[1:]
            if (index % 7) == 4 and len(remainder) > 1 and remainder[0] in "01" and remainder[1] not in ".":
                out.append(remainder[0])
                index += 1
                remainder = remainder[1:]
            out.append(remainder)
            index += 1
            continue
        out.append(value)
        index += 1
    return command + " " + " ".join(out) + " "


def arc_to_curves(start, rx, ry, angle, large, sweep, end):
    """Cubic curves for an SVG elliptical arc (endpoint form), at most 90 degrees each."""
    x1, y1 = start
    x2, y2 = end
    if (x1, y1) == (x2, y2):
        return []
    rx, ry = abs(rx), abs(ry)
    if rx == 0 or ry == 0:
        return [[start, end, end]]
    phi = math.radians(angle % 360)
    cos_p, sin_p = math.cos(phi), math.sin(phi)
    dx, dy = (x1 - x2) / 2, (y1 - y2) / 2
    xp = cos_p * dx + sin_p * dy
    yp = -sin_p * dx + cos_p * dy
    lam = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry)
    if lam > 1:
        rx *= math.sqrt(lam)
        ry *= math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp
    den = rx * rx * yp * yp + ry * ry * xp * xp
    coef = math.sqrt(max(0.0, num / den)) if den else 0.0
    if large == sweep:
        coef = -coef
    cxp = coef * rx * yp / ry
    cyp = -coef * ry * xp / rx
    cx = cos_p * cxp - sin_p * cyp + (x1 + x2) / 2
    cy = sin_p * cxp + cos_p * cyp + (y1 + y2) / 2

    def angle_of(ux, uy, vx, vy):
        dot = ux * vx + uy * vy
        norm = math.hypot(ux, uy) * math.hypot(vx, vy)
        value = math.acos(max(-1.0, min(1.0, dot / norm)))
        return -value if ux * vy - uy * vx < 0 else value

    theta = angle_of(1, 0, (xp - cxp) / rx, (yp - cyp) / ry)
    delta = angle_of((xp - cxp) / rx, (yp - cyp) / ry, (-xp - cxp) / rx, (-yp - cyp) / ry)
    if not sweep and delta > 0:
        delta -= 2 * math.pi
    elif sweep and delta < 0:
        delta += 2 * math.pi
    count = max(1, int(math.ceil(abs(delta) / (math.pi / 2) - 1e-9)))
    step = delta / count
    k = 4 / 3 * math.tan(step / 4)
    curves = []

    def point(t):
        return (cx + rx * math.cos(t) * cos_p - ry * math.sin(t) * sin_p,
                cy + rx * math.cos(t) * sin_p + ry * math.sin(t) * cos_p)

    def derivative(t):
        return (-rx * math.sin(t) * cos_p - ry * math.cos(t) * sin_p,
                -rx * math.sin(t) * sin_p + ry * math.cos(t) * cos_p)

    t = theta
    for _ in range(count):
        p0, p3 = point(t), point(t + step)
        d0, d3 = derivative(t), derivative(t + step)
        curves.append([(p0[0] + k * d0[0], p0[1] + k * d0[1]), (p3[0] - k * d3[0], p3[1] - k * d3[1]), p3])
        t += step
    curves[-1][2] = end
    return curves


def ellipse_path(cx, cy, rx, ry):
    k = 0.5522847498
    return [
        ("M", [(cx + rx, cy)]),
        ("C", [(cx + rx, cy + k * ry), (cx + k * rx, cy + ry), (cx, cy + ry)]),
        ("C", [(cx - k * rx, cy + ry), (cx - rx, cy + k * ry), (cx - rx, cy)]),
        ("C", [(cx - rx, cy - k * ry), (cx - k * rx, cy - ry), (cx, cy - ry)]),
        ("C", [(cx + k * rx, cy - ry), (cx + rx, cy - k * ry), (cx + rx, cy)]),
        ("Z", []),
    ]


def rect_path(x, y, w, h, rx=0.0, ry=0.0):
    if rx <= 0 and ry <= 0:
        return [("M", [(x, y)]), ("L", [(x + w, y)]), ("L", [(x + w, y + h)]), ("L", [(x, y + h)]), ("Z", [])]
    rx = min(rx or ry, w / 2)
    ry = min(ry or rx, h / 2)
    k = 0.5522847498
    return [
        ("M", [(x + rx, y)]), ("L", [(x + w - rx, y)]),
        ("C", [(x + w - rx + k * rx, y), (x + w, y + ry - k * ry), (x + w, y + ry)]),
        ("L", [(x + w, y + h - ry)]),
        ("C", [(x + w, y + h - ry + k * ry), (x + w - rx + k * rx, y + h), (x + w - rx, y + h)]),
        ("L", [(x + rx, y + h)]),
        ("C", [(x + rx - k * rx, y + h), (x, y + h - ry + k * ry), (x, y + h - ry)]),
        ("L", [(x, y + ry)]),
        ("C", [(x, y + ry - k * ry), (x + rx - k * rx, y), (x + rx, y)]),
        ("Z", []),
    ]


def transform_path(segments, m):
    return [(kind, [apply(m, px, py) for px, py in points]) for kind, points in segments]


def path_bounds(segments):
    xs = [p[0] for _, points in segments for p in points]
    ys = [p[1] for _, points in segments for p in points]
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)
