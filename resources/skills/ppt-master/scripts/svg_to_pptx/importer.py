"""A .pptx to editable slide SVG pages, for decks that keep working on an existing presentation.

Slide shapes become SVG shapes and text; what the slide inherits from its layout and master is drawn too, marked
`data-pptx-layer="layout"` or `"master"`, so previews look complete while a round-trip export leaves it to the
kept layouts. Tables, charts and equations become groups that export as native objects again; pictures go to the
deck's `images/` folder.
"""

import io
import json
import os
import posixpath
import re
import shutil
import zipfile
from xml.sax.saxutils import escape, quoteattr

from lxml import etree

from .native_objects.formula_parser import FormulaError, parse_latex_expression, to_text
from .native_objects.omml_reader import M, omml_to_latex
from .package import NS, REL_TYPES
from .roundtrip import read_rels, resolve_target

P, A = "{%s}" % NS["p"], "{%s}" % NS["a"]
A14 = "{%s}" % NS["a14"]
C = "{%s}" % NS["c"]
R_EMBED = "{%s}embed" % NS["r"]
EMU_PER_PX = 9525
DEFAULT_SIZES = {"title": 44, "ctrTitle": 44, "subTitle": 24, "body": 24}


def px(value):
    return int(value or 0) / EMU_PER_PX


def fmt(value):
    return ("%.2f" % value).rstrip("0").rstrip(".")


class Theme:
    def __init__(self, root):
        self.colours = {}
        self.major = self.minor = "Arial"
        if root is None:
            return
        scheme = root.find(f".//{A}clrScheme")
        for child in scheme if scheme is not None else []:
            name = etree.QName(child).localname
            found = child.find(f"{A}srgbClr")
            system = child.find(f"{A}sysClr")
            if found is not None:
                self.colours[name] = found.get("val")
            elif system is not None:
                self.colours[name] = system.get("lastClr", "000000")
        major = root.find(f".//{A}majorFont/{A}latin")
        minor = root.find(f".//{A}minorFont/{A}latin")
        self.major = major.get("typeface") if major is not None else "Arial"
        self.minor = minor.get("typeface") if minor is not None else "Arial"


MAPPING = {"bg1": "lt1", "tx1": "dk1", "bg2": "lt2", "tx2": "dk2"}


def apply_modifiers(hex_value, element):
    r, g, b = (int(hex_value[i:i + 2], 16) for i in (0, 2, 4))
    alpha = 1.0
    for modifier in element:
        name = etree.QName(modifier).localname
        value = int(modifier.get("val", "100000")) / 100000
        if name == "lumMod":
            r, g, b = (c * value for c in (r, g, b))
        elif name == "lumOff":
            r, g, b = (c + 255 * value for c in (r, g, b))
        elif name == "tint":
            r, g, b = (c + (255 - c) * (1 - value) for c in (r, g, b))
        elif name == "shade":
            r, g, b = (c * value for c in (r, g, b))
        elif name == "alpha":
            alpha = value
    clamp = lambda c: max(0, min(255, int(round(c))))  # noqa: E731
    return "#%02X%02X%02X" % (clamp(r), clamp(g), clamp(b)), alpha


def colour_of(container, theme):
    """(#hex, alpha) of the colour element inside a fill, or None."""
    if container is None:
        return None
    for child in container:
        name = etree.QName(child).localname
        if name == "srgbClr":
            return apply_modifiers(child.get("val", "000000"), child)
        if name == "schemeClr":
            key = MAPPING.get(child.get("val"), child.get("val"))
            return apply_modifiers(theme.colours.get(key, "000000"), child)
        if name == "sysClr":
            return apply_modifiers(child.get("lastClr", "000000"), child)
        if name == "prstClr":
            return apply_modifiers({"black": "000000", "white": "FFFFFF"}.get(child.get("val"), "000000"), child)
    return None


def fill_of(properties, theme):
    if properties is None:
        return None
    if properties.find(f"{A}noFill") is not None:
        return "none"
    solid = properties.find(f"{A}solidFill")
    if solid is not None:
        return colour_of(solid, theme)
    gradient = properties.find(f"{A}gradFill")
    if gradient is not None:
        stop = gradient.find(f".//{A}gs")
        return colour_of(stop, theme) if stop is not None else None
    return None


def paint(value, key):
    if value is None:
        return ""
    if value == "none":
        return f' {key}="none"'
    colour, alpha = value
    out = f' {key}="{colour}"'
    if alpha < 0.999:
        out += f' {key}-opacity="{fmt(alpha)}"'
    return out


class Importer:
    def __init__(self, source):
        self.archive = zipfile.ZipFile(source)
        self.names = set(self.archive.namelist())
        self.presentation = self.xml("ppt/presentation.xml")
        size = self.presentation.find(f"{P}sldSz")
        self.cx, self.cy = (int(size.get("cx")), int(size.get("cy"))) if size is not None else (12192000, 6858000)
        self.media = {}

    def xml(self, name):
        try:
            return etree.fromstring(self.archive.read(name))
        except KeyError:
            return None

    def related_by_id(self, part, rid):
        for rel_id, _, target, external in read_rels(self.archive, part):
            if rel_id == rid and not external:
                return resolve_target(part, target)
        return None

    def related(self, part, kind):
        for _, rel_kind, target, external in read_rels(self.archive, part):
            if rel_kind == REL_TYPES[kind] and not external:
                return resolve_target(part, target)
        return None

    def slides(self):
        out = []
        rels = {rid: resolve_target("ppt/presentation.xml", target)
                for rid, kind, target, _ in read_rels(self.archive, "ppt/presentation.xml") if kind == REL_TYPES["slide"]}
        slide_list = self.presentation.find(f"{P}sldIdLst")
        for item in slide_list if slide_list is not None else []:
            part = rels.get(item.get("{%s}id" % NS["r"]))
            if part in self.names:
                out.append((part, item.get("show") == "0"))
        return out

    # -- one slide -----------------------------------------------------------------------------------------------

    def convert(self, part, images_dir, images_href):
        layout = self.related(part, "slideLayout")
        master = self.related(layout, "slideMaster") if layout else None
        theme_part = self.related(master, "theme") if master else None
        theme = Theme(self.xml(theme_part) if theme_part else None)
        slide = self.xml(part)
        layers = [(master, "master"), (layout, "layout"), (part, None)]
        trees = {name: self.xml(name) for name, _ in layers if name}
        context = SlideContext(self, theme, trees.get(master), trees.get(layout), images_dir, images_href)
        width, height = px(self.cx), px(self.cy)
        body = [self.background(slide, trees.get(layout), trees.get(master), theme, width, height)]
        for name, layer in layers:
            tree = trees.get(name)
            if tree is None:
                continue
            if layer == "layout" and slide.find(f"{P}cSld") is not None and slide.get("showMasterSp") == "0":
                continue
            shapes = tree.find(f"{P}cSld/{P}spTree")
            if shapes is not None:
                body.extend(context.tree(shapes, name, layer))
        notes = self.notes_text(part)
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
               f'viewBox="0 0 {fmt(width)} {fmt(height)}" width="{fmt(width)}" height="{fmt(height)}">\n'
               + "\n".join(item for item in body if item) + "\n</svg>\n")
        return svg, layout, notes

    def background(self, slide, layout, master, theme, width, height):
        for tree, layer in ((slide, None), (layout, "layout"), (master, "master")):
            if tree is None:
                continue
            properties = tree.find(f"{P}cSld/{P}bg/{P}bgPr")
            if properties is not None:
                value = fill_of(properties, theme)
                if value and value != "none":
                    marker = f' data-pptx-layer="{layer}"' if layer else ""
                    return (f'<rect x="0" y="0" width="{fmt(width)}" height="{fmt(height)}" data-pptx-role="background"'
                            f'{marker}{paint(value, "fill")}/>')
            reference = tree.find(f"{P}cSld/{P}bg/{P}bgRef")
            if reference is not None:
                value = colour_of(reference, theme)
                if value:
                    marker = f' data-pptx-layer="{layer}"' if layer else ""
                    return (f'<rect x="0" y="0" width="{fmt(width)}" height="{fmt(height)}" data-pptx-role="background"'
                            f'{marker}{paint(value, "fill")}/>')
        return ""

    def notes_text(self, part):
        notes = self.related(part, "notesSlide")
        tree = self.xml(notes) if notes else None
        if tree is None:
            return ""
        for shape in tree.iter(f"{P}sp"):
            placeholder = shape.find(f".//{P}ph")
            if placeholder is not None and placeholder.get("type") == "body":
                return "\n".join("".join(t.text or "" for t in p.iter(f"{A}t")) for p in shape.iter(f"{A}p")).strip()
        return ""

    def picture(self, part, rid, images_dir):
        for rel_id, kind, target, external in read_rels(self.archive, part):
            if rel_id != rid or external:
                continue
            name = resolve_target(part, target)
            if name in self.media:
                return self.media[name]
            try:
                data = self.archive.read(name)
            except KeyError:
                return None
            base = os.path.splitext(posixpath.basename(name))[0]
            extension = posixpath.splitext(name)[1].lower().lstrip(".")
            if extension not in ("png", "jpg", "jpeg", "gif"):
                try:
                    from PIL import Image
                    with Image.open(io.BytesIO(data)) as image:
                        buffer = io.BytesIO()
                        image.convert("RGBA").save(buffer, "PNG")
                        data, extension = buffer.getvalue(), "png"
                except Exception:  # noqa: BLE001 - a picture Pillow cannot read is left out
                    return None
            file_name = f"imported_{len(self.media) + 1:02d}_{re.sub(r'[^A-Za-z0-9_-]', '_', base)}.{extension}"
            os.makedirs(images_dir, exist_ok=True)
            with open(os.path.join(images_dir, file_name), "wb") as stream:
                stream.write(data)
            self.media[name] = file_name
            return file_name
        return None


class SlideContext:
    def __init__(self, importer, theme, master, layout, images_dir, images_href):
        self.importer = importer
        self.theme = theme
        self.master = master
        self.layout = layout
        self.images_dir = images_dir
        self.images_href = images_href

    def placeholder_source(self, placeholder, below=None):
        """The layout or master shape a placeholder inherits from, matched by index, then by type.

        `below` is the tree the placeholder itself sits in: a layout's placeholder inherits from the master only."""
        kind = placeholder.get("type", "body")
        index = placeholder.get("idx")
        trees = (self.layout, self.master)
        if below is not None and below is self.layout:
            trees = (self.master,)
        elif below is not None and below is self.master:
            trees = ()
        for tree in trees:
            if tree is None:
                continue
            candidates = [s for s in tree.iter(f"{P}sp") if s.find(f".//{P}ph") is not None]
            for shape in candidates:
                ph = shape.find(f".//{P}ph")
                if index is not None and ph.get("idx") == index:
                    return shape
            for shape in candidates:
                ph = shape.find(f".//{P}ph")
                if ph.get("type", "body") == kind or (kind == "ctrTitle" and ph.get("type") == "title"):
                    return shape
        return None

    def box(self, shape):
        xfrm = shape.find(f"{P}spPr/{A}xfrm")
        if xfrm is None:
            xfrm = shape.find(f"{P}xfrm")
        if xfrm is None:
            placeholder = shape.find(f".//{P}ph")
            source = self.placeholder_source(placeholder, shape.getroottree().getroot()) \
                if placeholder is not None else None
            return self.box(source) if source is not None else None
        off, ext = xfrm.find(f"{A}off"), xfrm.find(f"{A}ext")
        if off is None or ext is None:
            return None
        return (px(off.get("x")), px(off.get("y")), px(ext.get("cx")), px(ext.get("cy")),
                int(xfrm.get("rot", "0")) / 60000)

    def tree(self, root, part, layer):
        out = []
        for child in root:
            name = etree.QName(child).localname
            if name == "sp":
                out.append(self.shape(child, part, layer))
            elif name == "pic":
                out.append(self.pic(child, part, layer))
            elif name == "grpSp":
                out.append(self.group(child, part, layer))
            elif name == "graphicFrame":
                out.append(self.frame(child, layer) or self.chart(child, part, layer))
            elif name == "cxnSp":
                out.append(self.shape(child, part, layer))
            elif name == "AlternateContent":
                equation = self.equation(child, layer)
                preferred = child.find("{%s}Choice/%ssp" % (NS["mc"], P))
                choice = child.find("{%s}Fallback" % NS["mc"])
                if equation:
                    out.append(equation)
                elif preferred is not None and preferred.find(f".//{A14}m") is not None:
                    out.append(self.shape(preferred, part, layer))
                elif choice is not None:
                    out.extend(self.tree(choice, part, layer))
        return [item for item in out if item]

    def equation(self, alternate, layer):
        """A shape that holds only equations becomes a formula group, so that it goes out as equations again.

        Such a shape stands in the preferred branch of an alternate content block, whose fallback may be empty."""
        shape = alternate.find("{%s}Choice/%ssp" % (NS["mc"], P))
        box = self.box(shape) if shape is not None else None
        maths = [m for m in shape.iter(f"{A14}m")] if box is not None else []
        if not maths or any((t.text or "").strip() for t in shape.iter(f"{A}t")):
            return ""
        named = shape.find(f"{P}nvSpPr/{P}cNvPr")
        latex = equation_latex(named.get("descr") if named is not None else None, maths)
        if latex is None:
            return ""
        x, y, w, h, _ = box
        size, colour, align = equation_style(shape, maths)
        payload = {"latex": latex, "font_size": round(size, 2), "color": colour, "align": align}
        data = json.dumps(payload, ensure_ascii=False).replace("]]>", "]]]]><![CDATA[>")
        anchor, left = {"left": ("start", x), "right": ("end", x + w)}.get(align, ("middle", x + w / 2))
        return (f'<g data-pptx-replace-with="formula" data-pptx-bounds="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}"'
                f'{self.marker(layer)}><metadata type="application/json"><![CDATA[{data}]]></metadata>'
                f'<text x="{fmt(left)}" y="{fmt(y + h / 2 + 0.34 * size)}" text-anchor="{anchor}" '
                f'font-size="{fmt(size)}" fill="{colour}">{escape(to_text(parse_latex_expression(latex)))}</text></g>')

    def marker(self, layer):
        return f' data-pptx-layer="{layer}"' if layer else ""

    def group(self, group, part, layer):
        xfrm = group.find(f"{P}grpSpPr/{A}xfrm")
        inner = "\n".join(self.tree(group, part, layer))
        if xfrm is None or not inner:
            return inner
        off, ext = xfrm.find(f"{A}off"), xfrm.find(f"{A}ext")
        child_off, child_ext = xfrm.find(f"{A}chOff"), xfrm.find(f"{A}chExt")
        if None in (off, ext, child_off, child_ext):
            return f"<g>{inner}</g>"
        sx = int(ext.get("cx")) / max(1, int(child_ext.get("cx")))
        sy = int(ext.get("cy")) / max(1, int(child_ext.get("cy")))
        tx = px(off.get("x")) - px(child_off.get("x")) * sx
        ty = px(off.get("y")) - px(child_off.get("y")) * sy
        return f'<g transform="matrix({fmt(sx)} 0 0 {fmt(sy)} {fmt(tx)} {fmt(ty)})">\n{inner}\n</g>'

    def shape(self, shape, part, layer):
        placeholder = shape.find(f".//{P}ph")
        if layer and placeholder is not None:
            return ""
        box = self.box(shape)
        if box is None:
            return ""
        x, y, w, h, rotation = box
        properties = shape.find(f"{P}spPr")
        fill = fill_of(properties, self.theme)
        style = shape.find(f"{P}style")
        if fill is None and style is not None and style.find(f"{A}fillRef") is not None and \
                style.find(f"{A}fillRef").get("idx") != "0":
            fill = colour_of(style.find(f"{A}fillRef"), self.theme)
        line = properties.find(f"{A}ln") if properties is not None else None
        stroke = fill_of(line, self.theme) if line is not None else None
        if stroke is None and style is not None and style.find(f"{A}lnRef") is not None and \
                style.find(f"{A}lnRef").get("idx") != "0":
            stroke = colour_of(style.find(f"{A}lnRef"), self.theme)
        stroke_width = px(line.get("w", "9525")) if line is not None and line.get("w") else 1.0
        geometry = properties.find(f"{A}prstGeom") if properties is not None else None
        kind = geometry.get("prst") if geometry is not None else "rect"
        transform = f' transform="rotate({fmt(rotation)} {fmt(x + w / 2)} {fmt(y + h / 2)})"' if rotation else ""
        parts = []
        drawn = fill not in (None, "none") or stroke not in (None, "none")
        if drawn:
            paint_attributes = (paint(fill, "fill") or ' fill="none"') + (
                paint(stroke, "stroke") + f' stroke-width="{fmt(stroke_width)}"' if stroke not in (None, "none") else "")
            parts.append(self.outline(kind, x, y, w, h, paint_attributes + transform + self.marker(layer), properties))
        body = shape.find(f"{P}txBody")
        if body is not None:
            parts.append(self.text(body, shape, placeholder, (x, y, w, h), transform, layer))
        return "\n".join(p for p in parts if p)

    def outline(self, kind, x, y, w, h, attributes, properties):
        if kind == "ellipse":
            return (f'<ellipse cx="{fmt(x + w / 2)}" cy="{fmt(y + h / 2)}" rx="{fmt(w / 2)}" ry="{fmt(h / 2)}"'
                    f"{attributes}/>")
        if kind == "line" or kind.startswith("straightConnector"):
            return f'<line x1="{fmt(x)}" y1="{fmt(y)}" x2="{fmt(x + w)}" y2="{fmt(y + h)}"{attributes}/>'
        if kind == "roundRect":
            adjust = properties.find(f".//{A}gd[@name='adj']")
            ratio = int(re.sub(r"\D", "", adjust.get("fmla", "16667")) or 16667) / 100000 if adjust is not None else 0.16667
            radius = min(w, h) * ratio
            return (f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(radius)}"'
                    f"{attributes}/>")
        custom = properties.find(f"{A}custGeom") if properties is not None else None
        if custom is not None:
            d = custom_path(custom, x, y, w, h)
            if d:
                return f'<path d="{d}"{attributes}/>'
        return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{attributes}/>'

    def inherited(self, placeholder, level, key):
        """A run or paragraph property from the layout/master placeholder, then the master's text styles."""
        if placeholder is None:
            return None
        source = self.placeholder_source(placeholder)
        if source is not None:
            found = source.find(f".//{A}lstStyle/{A}lvl{level}pPr")
            value = self.property(found, key)
            if value is not None:
                return value
        if self.master is not None:
            kind = placeholder.get("type", "body")
            style_name = "titleStyle" if kind in ("title", "ctrTitle") else "bodyStyle"
            found = self.master.find(f"{P}txStyles/{P}{style_name}/{A}lvl{level}pPr")
            return self.property(found, key)
        return None

    def property(self, paragraph_properties, key):
        if paragraph_properties is None:
            return None
        if key == "algn":
            return paragraph_properties.get("algn")
        defaults = paragraph_properties.find(f"{A}defRPr")
        if defaults is None:
            return None
        if key == "sz":
            return defaults.get("sz")
        if key == "b":
            return defaults.get("b")
        if key == "colour":
            return colour_of(defaults.find(f"{A}solidFill"), self.theme)
        if key == "font":
            latin = defaults.find(f"{A}latin")
            return latin.get("typeface") if latin is not None else None
        return None

    def text(self, body, shape, placeholder, box, transform, layer):
        """One SVG <text> per paragraph, each on its own baseline, so that every line stays editable."""
        x, y, w, h = box
        properties = body.find(f"{A}bodyPr")
        inset = lambda key, default: px((properties.get(key) if properties is not None else None) or default)  # noqa: E731
        left, top, right = inset("lIns", 91440), inset("tIns", 45720), inset("rIns", 91440)
        paragraphs = self.paragraphs(body, placeholder)
        if not any(r[0].strip() for line in paragraphs for r in line[2]):
            return ""
        total = sum(line[4] for line in paragraphs)
        anchor = properties.get("anchor") if properties is not None else None
        baseline = {"ctr": y + max(0.0, (h - total) / 2), "b": y + max(0.0, h - total - top)}.get(anchor, y + top)
        out = []
        for number, (align, level, runs, size_pt, pitch) in enumerate(paragraphs):
            size = size_pt * 96 / 72
            baseline += pitch if number else size
            if not any(r[0].strip() for r in runs):
                continue
            position = {"ctr": ("middle", x + w / 2), "r": ("end", x + w - right)}.get(
                align, ("start", x + left + (level - 1) * 36))
            out.append(self.line(runs, placeholder, level, position, baseline, size, transform, layer))
        return "\n".join(out)

    def paragraphs(self, body, placeholder):
        """(alignment, level, runs, size in points, pitch in pixels) of every paragraph of a text body."""
        kind = placeholder.get("type", "body") if placeholder is not None else None
        default_size = int(self.inherited(placeholder, 1, "sz") or DEFAULT_SIZES.get(kind, 18) * 100) / 100
        out = []
        for paragraph in body.findall(f"{A}p"):
            properties = paragraph.find(f"{A}pPr")
            level = int(properties.get("lvl", "0")) + 1 if properties is not None else 1
            align = (properties.get("algn") if properties is not None else None) or self.inherited(
                placeholder, level, "algn") or "l"
            end = paragraph.find(f"{A}endParaRPr")
            for runs in broken_lines(paragraph):
                sizes = [int(r.get("sz")) / 100 for _, r, _ in runs if r is not None and r.get("sz")]
                level_size = self.inherited(placeholder, level, "sz")
                size_pt = max(sizes) if sizes else (int(level_size) / 100 if level_size else default_size)
                if end is not None and end.get("sz") and not runs:
                    size_pt = int(end.get("sz")) / 100
                out.append((align, level, runs, size_pt, line_pitch(properties, size_pt * 96 / 72)))
        return out

    def line(self, runs, placeholder, level, position, baseline, size, transform, layer):
        anchor, x = position
        pieces = []
        for value, properties, latex in runs:
            attributes = self.run_attributes(properties, placeholder, level)
            if latex:
                attributes += f" data-pptx-inline-formula={quoteattr(latex)}"
            pieces.append(f"<tspan{attributes}>{escape(value)}</tspan>" if attributes else escape(value))
        colour = self.inherited(placeholder, level, "colour") or colour_of(
            self.theme_text_colour(), self.theme) or ("#000000", 1.0)
        font = self.inherited(placeholder, level, "font") or self.theme_font(placeholder)
        font = self.theme.major if font == "+mj-lt" else self.theme.minor if font in (None, "+mn-lt") else font
        return (f'<text xml:space="preserve" x="{fmt(x)}" y="{fmt(baseline)}" font-size="{fmt(size)}" '
                f'font-family={quoteattr(font + ", sans-serif")} text-anchor="{anchor}"'
                f'{paint(colour, "fill")}{self.bold_default(placeholder, level)}{transform}'
                f'{self.placeholder_marker(placeholder)}{self.marker(layer)}>{"".join(pieces)}</text>')

    def theme_text_colour(self):
        element = etree.Element(f"{A}solidFill")
        etree.SubElement(element, f"{A}schemeClr", val="tx1")
        return element

    def theme_font(self, placeholder):
        if placeholder is not None and placeholder.get("type") in ("title", "ctrTitle"):
            return self.theme.major
        return self.theme.minor

    def bold_default(self, placeholder, level):
        return ' font-weight="bold"' if self.inherited(placeholder, level, "b") == "1" else ""

    def placeholder_marker(self, placeholder):
        if placeholder is None:
            return ""
        return f' data-pptx-placeholder="{placeholder.get("type", "body")}"'

    def run_attributes(self, properties, placeholder, level):
        if properties is None:
            return ""
        out = ""
        if properties.get("sz"):
            out += f' font-size="{fmt(int(properties.get("sz")) / 100 * 96 / 72)}"'
        if properties.get("b") == "1":
            out += ' font-weight="bold"'
        elif properties.get("b") == "0" and self.inherited(placeholder, level, "b") == "1":
            out += ' font-weight="normal"'
        if properties.get("i") == "1":
            out += ' font-style="italic"'
        if properties.get("u") not in (None, "none"):
            out += ' text-decoration="underline"'
        value = colour_of(properties.find(f"{A}solidFill"), self.theme)
        if value:
            out += paint(value, "fill")
        latin = properties.find(f"{A}latin")
        if latin is not None and latin.get("typeface") and not latin.get("typeface").startswith("+"):
            out += f' font-family={quoteattr(latin.get("typeface") + ", sans-serif")}'
        return out

    def pic(self, picture, part, layer):
        box = self.box(picture)
        blip = picture.find(f".//{A}blip")
        if box is None or blip is None:
            return ""
        name = self.importer.picture(part, blip.get(R_EMBED), self.images_dir)
        if not name:
            return ""
        x, y, w, h, rotation = box
        transform = f' transform="rotate({fmt(rotation)} {fmt(x + w / 2)} {fmt(y + h / 2)})"' if rotation else ""
        return (f'<image x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" preserveAspectRatio="none" '
                f'href="{self.images_href}/{name}"{transform}{self.marker(layer)}/>')

    def chart(self, frame, part, layer):
        """A chart becomes a chart group with its data, drawn as a plain panel until it is exported again."""
        reference = frame.find(f".//{C}chart")
        box = self.box(frame)
        name = self.importer.related_by_id(part, reference.get("{%s}id" % NS["r"])) if reference is not None else None
        space = self.importer.xml(name) if name else None
        payload = chart_payload(space) if space is not None and box is not None else None
        if payload is None:
            return ""
        x, y, w, h, _ = box
        data = json.dumps(payload, ensure_ascii=False).replace("]]>", "]]]]><![CDATA[>")
        label = escape(payload.get("title") or ", ".join(s["name"] for s in payload["series"]))
        return (f'<g data-pptx-replace-with="chart" data-pptx-native-authority="json" '
                f'data-pptx-bounds="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}"{self.marker(layer)}>'
                f'<metadata type="application/json"><![CDATA[{data}]]></metadata>'
                f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" fill="#F1F5F9" stroke="#CBD5E1"/>'
                f'<text x="{fmt(x + w / 2)}" y="{fmt(y + h / 2)}" text-anchor="middle" font-size="18" '
                f'fill="#475569">{label}</text></g>')

    def frame(self, frame, layer):
        table = frame.find(f".//{A}tbl")
        box = self.box(frame)
        if table is None or box is None:
            return ""
        x, y, w, h, _ = box
        rows = [["\n".join("".join(t.text or "" for t in p.iter(f"{A}t")) for p in cell.iter(f"{A}p")).strip()
                 for cell in row.findall(f"{A}tc")] for row in table.findall(f"{A}tr")]
        widths = [int(c.get("w", "0")) / EMU_PER_PX for c in table.findall(f"{A}tblGrid/{A}gridCol")]
        header = table.find(f"{A}tblPr") is not None and table.find(f"{A}tblPr").get("firstRow") == "1"
        payload = {"rows": rows, "header": header, "column_widths": widths or None}
        row_height = h / max(1, len(rows))
        drawing = []
        for r, cells in enumerate(rows):
            left = x
            for c, value in enumerate(cells):
                width = widths[c] if c < len(widths) else w / max(1, len(cells))
                drawing.append(f'<rect x="{fmt(left)}" y="{fmt(y + r * row_height)}" width="{fmt(width)}" '
                               f'height="{fmt(row_height)}" fill="{"#16324F" if header and r == 0 else "#FFFFFF"}" '
                               'stroke="#CBD5E1"/>')
                drawing.append(f'<text x="{fmt(left + 8)}" y="{fmt(y + r * row_height + row_height / 2 + 6)}" '
                               f'font-size="16" fill="{"#FFFFFF" if header and r == 0 else "#1F2937"}">'
                               f"{escape(value.split(chr(10))[0])}</text>")
                left += width
        data = json.dumps(payload, ensure_ascii=False).replace("]]>", "]]]]><![CDATA[>")
        return (f'<g data-pptx-replace-with="table" data-pptx-native-authority="json" '
                f'data-pptx-bounds="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}"{self.marker(layer)}>'
                f'<metadata type="application/json"><![CDATA[{data}]]></metadata>{"".join(drawing)}</g>')


def chart_payload(space):
    """The chart group's payload of a chart part: its kind, categories, series and title; None for other kinds."""
    plot = space.find(f".//{C}plotArea")
    kinds = {"barChart": "column", "bar3DChart": "column", "lineChart": "line", "line3DChart": "line",
             "areaChart": "area", "area3DChart": "area", "pieChart": "pie", "pie3DChart": "pie",
             "doughnutChart": "doughnut"}
    chart = next((c for c in (plot if plot is not None else []) if etree.QName(c).localname in kinds), None)
    if chart is None:
        return None
    kind = kinds[etree.QName(chart).localname]
    if kind == "column" and chart.find(f"{C}barDir") is not None and chart.find(f"{C}barDir").get("val") == "bar":
        kind = "bar"
    grouping = chart.find(f"{C}grouping")
    payload = {"type": kind, "categories": [], "series": [],
               "stacked": grouping is not None and grouping.get("val") in ("stacked", "percentStacked")}
    for number, series in enumerate(chart.findall(f"{C}ser")):
        categories = cached_points(series.find(f"{C}cat"))
        if not payload["categories"]:
            payload["categories"] = categories
        values = [float_or_none(v) for v in cached_points(series.find(f"{C}val"))]
        label = series.find(f"{C}tx")
        name = "".join(v.text or "" for v in label.iter(f"{C}v")).strip() if label is not None else ""
        colour = series.find(f"{C}spPr/{A}solidFill/{A}srgbClr")
        payload["series"].append({"name": name or f"Series {number + 1}", "values": values,
                                  **({"color": "#" + colour.get("val")} if colour is not None else {})})
    count = len(payload["categories"])
    if not count or not payload["series"] or any(len(s["values"]) != count for s in payload["series"]):
        return None
    title = space.find(f"{C}chart/{C}title")
    if title is not None and "".join(t.text or "" for t in title.iter(f"{A}t")).strip():
        payload["title"] = "".join(t.text or "" for t in title.iter(f"{A}t")).strip()
    return payload


def cached_points(reference):
    """The cached values of a chart data reference, in index order."""
    if reference is None:
        return []
    points = sorted(((int(p.get("idx", "0")), p.findtext(f"{C}v") or "") for p in reference.iter(f"{C}pt")))
    return [value for _, value in points]


def float_or_none(text):
    try:
        return float(text)
    except ValueError:
        return None


def equation_latex(described, maths):
    """The LaTeX of an equation shape: the text our own export stores beside it, else what the equations say."""
    candidates = [described] if described and described.strip() else []
    try:
        candidates.append(" \\\\ ".join(omml_to_latex(m[0]) for m in maths if len(m)))
    except ValueError:
        pass
    for latex in candidates:
        try:
            parse_latex_expression(latex)
            return latex.strip()
        except (FormulaError, RecursionError):
            continue
    return None


def equation_style(shape, maths):
    """Font size in pixels, colour and alignment of an equation shape, from its first sized run and its justification."""
    sized = next((r for m in maths for r in m.iter(f"{A}rPr") if r.get("sz")), None)
    size = int(sized.get("sz")) / 100 * 96 / 72 if sized is not None else 28.0
    colour = next((c.get("val") for m in maths for c in m.iter(f"{A}srgbClr") if c.get("val")), None)
    justified = next((j.get(M + "val") for m in maths for j in m.iter(f"{M}jc")), None)
    paragraph = shape.find(f".//{A}pPr")
    algn = paragraph.get("algn") if paragraph is not None else None
    align = {"left": "left", "right": "right"}.get(justified) or {"l": "left", "r": "right"}.get(algn, "center")
    return size, "#" + colour.upper() if colour else "#16324F", align


def broken_lines(paragraph):
    """The runs of a paragraph, split into lines at its line breaks: (text, run properties, LaTeX of an equation)."""
    lines = [[]]
    for run in paragraph:
        name = etree.QName(run).localname
        if name == "br":
            lines.append([])
        elif name in ("r", "fld"):
            lines[-1].append(("".join(t.text or "" for t in run.iter(f"{A}t")), run.find(f"{A}rPr"), None))
        elif name == "m" and len(run):
            latex = equation_latex(None, [run])
            if latex:
                lines[-1].append((to_text(parse_latex_expression(latex)), run.find(f".//{A}rPr"), latex))
    return lines


def line_pitch(properties, size):
    """The distance from one baseline to the next for a paragraph of the given font size in pixels."""
    spacing = properties.find(f"{A}lnSpc") if properties is not None else None
    if spacing is not None:
        points = spacing.find(f"{A}spcPts")
        percent = spacing.find(f"{A}spcPct")
        if points is not None:
            return int(points.get("val", "0")) / 100 * 96 / 72
        if percent is not None:
            return size * 1.2 * int(percent.get("val", "100000")) / 100000
    return size * 1.2


def custom_path(custom, x, y, w, h):
    out = []
    for path in custom.iter(f"{A}path"):
        pw = int(path.get("w", "0")) or 1
        ph = int(path.get("h", "0")) or 1

        def point(p):
            return f'{fmt(x + int(p.get("x", "0")) / pw * w)} {fmt(y + int(p.get("y", "0")) / ph * h)}'

        for step in path:
            name = etree.QName(step).localname
            points = [point(p) for p in step.findall(f"{A}pt")]
            if name == "moveTo" and points:
                out.append("M" + points[0])
            elif name == "lnTo" and points:
                out.append("L" + points[0])
            elif name == "cubicBezTo" and len(points) == 3:
                out.append("C" + " ".join(points))
            elif name == "quadBezTo" and len(points) == 2:
                out.append("Q" + " ".join(points))
            elif name == "close":
                out.append("Z")
    return "".join(out)


def import_deck(source, output, roundtrip):
    """Write the slides of `source` and return (deck folder, slide file names)."""
    output = os.path.abspath(output)
    if os.path.basename(output.rstrip(os.sep)) == "authoring-svg-flat":
        deck_dir, slides_dir = os.path.dirname(output.rstrip(os.sep)), output
    else:
        deck_dir, slides_dir = output, os.path.join(output, "authoring-svg-flat")
    os.makedirs(slides_dir, exist_ok=True)
    importer = Importer(source)
    images_dir = os.path.join(deck_dir, "images")
    entries = []
    hidden = []
    notes_dir = os.path.join(deck_dir, "notes")
    for number, (part, is_hidden) in enumerate(importer.slides(), start=1):
        name = "slide_%02d.svg" % number
        svg, layout, notes = importer.convert(part, images_dir, "../images")
        with open(os.path.join(slides_dir, name), "w", encoding="utf-8") as stream:
            stream.write(svg)
        if notes:
            os.makedirs(notes_dir, exist_ok=True)
            with open(os.path.join(notes_dir, "slide_%02d.md" % number), "w", encoding="utf-8") as stream:
                stream.write(notes + "\n")
        if is_hidden:
            hidden.append(f"authoring-svg-flat/{name}")
        entries.append({"svg": name, "source": part, "layout": layout, "hidden": is_hidden})
    if roundtrip:
        os.makedirs(os.path.join(deck_dir, "sources"), exist_ok=True)
        target = os.path.join(deck_dir, "sources", "source.pptx")
        if os.path.abspath(source) != target:
            shutil.copyfile(source, target)
        os.makedirs(os.path.join(deck_dir, "analysis"), exist_ok=True)
        manifest = {"version": 1, "source": "sources/source.pptx",
                    "slide_size": {"cx": importer.cx, "cy": importer.cy}, "slides": entries}
        with open(os.path.join(deck_dir, "analysis", "roundtrip_manifest.json"), "w", encoding="utf-8") as stream:
            json.dump(manifest, stream, ensure_ascii=False, indent=2)
    if hidden:
        merge_hidden(deck_dir, hidden)
    return deck_dir, [e["svg"] for e in entries]


def merge_hidden(deck_dir, hidden):
    """Slides hidden in the source stay hidden: they join deck.json's hiddenSlides."""
    path = os.path.join(deck_dir, "deck.json")
    settings = {}
    try:
        with open(path, encoding="utf-8") as stream:
            settings = json.load(stream)
    except (OSError, ValueError):
        settings = {}
    if not isinstance(settings, dict):
        return
    existing = settings.get("hiddenSlides") if isinstance(settings.get("hiddenSlides"), list) else []
    settings["hiddenSlides"] = existing + [h for h in hidden if h not in existing]
    with open(path, "w", encoding="utf-8") as stream:
        json.dump(settings, stream, ensure_ascii=False, indent=2)
