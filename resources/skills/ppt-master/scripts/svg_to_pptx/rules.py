"""What the converter can carry into native PowerPoint objects, and what it cannot.

The quality checker reports every finding of `carrier_findings` and the converter refuses to export a slide that
has a blocking one (unless told to go on regardless), so the two always agree on the supported subset.
"""

import base64
import io
import json
import os
import re
from urllib.parse import unquote

from . import svgmodel as sm

DRAWN = {"rect", "circle", "ellipse", "line", "polyline", "polygon", "path", "text", "image", "use"}
CONTAINERS = {"svg", "g", "a", "switch"}
RESOURCES = {"defs", "linearGradient", "radialGradient", "stop", "clipPath", "filter", "marker", "symbol", "style",
             "metadata", "title", "desc", "tspan", "pattern", "mask"} | {
    "feGaussianBlur", "feOffset", "feFlood", "feComposite", "feMerge", "feMergeNode", "feColorMatrix", "feBlend",
    "feComponentTransfer", "feFuncA", "feFuncR", "feFuncG", "feFuncB", "feMorphology", "feTurbulence",
    "feDisplacementMap", "feImage", "feTile", "feConvolveMatrix", "feDiffuseLighting", "feSpecularLighting",
    "feDistantLight", "fePointLight", "feSpotLight", "feDropShadow"}
SHADOW_PRIMITIVES = {"feGaussianBlur", "feOffset", "feFlood", "feComposite", "feMerge", "feMergeNode", "feColorMatrix",
                     "feBlend"}
NEVER = {
    "foreignObject": "HTML 内容无法转为原生对象",
    "textPath": "沿路径排字在预览中不绘制，也无法转为原生文本框",
    "script": "脚本无法进入演示文稿",
    "video": "视频无法从 SVG 转换",
    "audio": "音频无法从 SVG 转换",
    "iframe": "内嵌页面无法转换",
    "canvas": "画布无法转换",
    "animate": "动画无法转换", "animateTransform": "动画无法转换", "animateMotion": "动画无法转换",
    "set": "动画无法转换",
    "feDropShadow": "feDropShadow 会让整个元素在预览中消失；请改用 feGaussianBlur+feOffset 阴影或 drop-shadow()",
}
BANNED_ATTRIBUTES = {
    "textLength": "textLength 在预览中绘制不正确",
    "lengthAdjust": "lengthAdjust 在预览中绘制不正确",
    "dominant-baseline": "dominant-baseline 在预览中绘制不正确，请直接把 y 写在基线上",
    "alignment-baseline": "alignment-baseline 在预览中绘制不正确，请直接把 y 写在基线上",
    "transform-origin": "transform-origin 在预览中不生效，请改写成 rotate(角度 cx cy)",
    "systemLanguage": "systemLanguage 条件渲染无法转换",
}
PICTURE_TYPES = {"png": "png", "jpeg": "jpeg", "jpg": "jpeg", "gif": "gif"}


class Finding:
    __slots__ = ("blocking", "element", "reason")

    def __init__(self, blocking, element, reason):
        self.blocking, self.element, self.reason = blocking, element, reason

    def message(self):
        return f"{self.element}: {self.reason}"


def describe(element):
    """`<rect id="x">` (line 12): how findings name an element."""
    name = sm.local(element.tag)
    ident = element.get("id")
    label = f'<{name} id="{ident}">' if ident else f"<{name}>"
    line = getattr(element, "sourceline", None)
    return f"{label}（第 {line} 行）" if line else label


def url_reference(value):
    match = re.match(r"\s*url\(\s*['\"]?#([^'\")\s]+)['\"]?\s*\)", value or "")
    return match.group(1) if match else None


def index_ids(root):
    return {node.get("id"): node for node in root.iter() if isinstance(node.tag, str) and node.get("id")}


def is_shadow_filter(node):
    primitives = [sm.local(child.tag) for child in node if isinstance(child.tag, str)]
    return ("feGaussianBlur" in primitives and "feOffset" in primitives
            and all(p in SHADOW_PRIMITIVES for p in primitives))


def css_drop_shadow(value):
    """(dx, dy, blur, colour) of a CSS drop-shadow() filter, or None."""
    match = re.fullmatch(r"\s*drop-shadow\((.*)\)\s*", value or "")
    if not match:
        return None
    inner = match.group(1)
    colour_match = re.search(r"(#[0-9a-fA-F]{3,8}|rgba?\([^)]*\)|[a-zA-Z]+)\s*$|^\s*(#[0-9a-fA-F]{3,8}|rgba?\([^)]*\))",
                             inner)
    colour = None
    if colour_match:
        colour = sm.colour(colour_match.group(1) or colour_match.group(2))
        inner = inner.replace(colour_match.group(0), " ")
    values = [sm.length(v) for v in inner.split() if v]
    if len(values) < 2:
        return None
    return values[0], values[1], values[2] if len(values) > 2 else 0.0, colour or ("000000", 0.35)


def picture_source(reference, slide_path, deck_dir):
    """(kind, payload) of an <image> reference: ("data", (type, bytes)), ("file", path) or ("error", reason)."""
    reference = (reference or "").strip()
    if not reference:
        return "error", "图片缺少 href"
    if reference.startswith("data:"):
        match = re.match(r"data:([^;,]*)(;base64)?,(.*)", reference, re.S)
        if not match:
            return "error", "无法解析的 data URI 图片"
        mime = match.group(1).lower()
        kind = mime.split("/")[-1]
        if mime == "image/jpg":
            return "error", "图片类型写成了 image/jpg（预览不绘制），请写 image/jpeg"
        if "svg" in kind:
            return "error", "<image> 里嵌 SVG 在预览中不绘制，请把矢量内容直接写进页面"
        if kind not in PICTURE_TYPES:
            return "error", f"图片类型 {mime} 不受支持（请用 PNG、JPEG 或 GIF）"
        try:
            data = base64.b64decode(match.group(3)) if match.group(2) else unquote(match.group(3)).encode("latin-1")
        except ValueError:
            return "error", "data URI 图片的 base64 内容损坏"
        return "data", (PICTURE_TYPES[kind], data)
    if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*://", reference):
        return "error", "远程图片无法离线打包，请先下载到 images/ 并改用相对路径"
    path = unquote(reference.split("#", 1)[0].split("?", 1)[0])
    if path.startswith("file:"):
        path = path[5:]
    extension = path.rsplit(".", 1)[-1].lower() if "." in os.path.basename(path) else ""
    if extension == "svg":
        return "error", "<image> 引用 SVG 在预览中不绘制，请把矢量内容直接写进页面"
    if extension == "webp":
        return "error", "WebP 图片在预览中不绘制，请转成 PNG 或 JPEG"
    candidates = [os.path.join(os.path.dirname(slide_path), path)]
    if deck_dir:
        candidates += [os.path.join(deck_dir, path), os.path.join(deck_dir, "images", os.path.basename(path)),
                       os.path.join(deck_dir, "assets", os.path.basename(path))]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return "file", os.path.normpath(candidate)
    return "error", f"找不到图片文件 {reference}"


def readable_picture(kind, payload):
    from PIL import Image
    try:
        with Image.open(payload if kind == "file" else io.BytesIO(payload[1])) as image:
            return (image.format or "").lower() in ("png", "jpeg", "gif")
    except Exception:  # noqa: BLE001 - whatever Pillow cannot open is not a picture
        return False


def _per_glyph(value):
    return len(sm.numbers(value)) > 1


def element_findings(element, ids, slide_path, deck_dir, sheet=None):
    """Findings for one element, not its descendants; `sheet` is the document's <style> rules."""
    name = sm.local(element.tag)
    if not element.tag.startswith("{%s}" % sm.SVG_NS) and element.tag.startswith("{"):
        return []
    if name in NEVER:
        return [Finding(True, describe(element), NEVER[name])]
    style = sm.own_style(element, sheet)
    reasons = markup_reasons(element, name) + effect_reasons(style, ids, name) + paint_reasons(style, ids)
    reasons += reference_reasons(element, name, ids, slide_path, deck_dir)
    return [Finding(blocking, describe(element), reason) for blocking, reason in reasons]


def markup_reasons(element, name):
    out = []
    if name and name not in DRAWN | CONTAINERS | RESOURCES:
        out.append((True, f"元素 <{name}> 不在可转换的 SVG 子集中"))
    for attribute, reason in BANNED_ATTRIBUTES.items():
        if element.get(attribute) is not None or attribute in sm.declarations(element.get("style")):
            out.append((True, reason))
    if name in ("text", "tspan"):
        for attribute in ("x", "y", "dx", "dy", "rotate"):
            if _per_glyph(element.get(attribute)) or (attribute == "rotate" and element.get("rotate")):
                out.append((True, f"逐字 {attribute} 坐标列表无法转为原生文本，请每行只写一个坐标"))
    return out


def effect_reasons(style, ids, name):
    """Filters, masks, clips and blend modes: only shadows, and clips of pictures, have native forms."""
    out = []
    filter_value = style.get("filter")
    if filter_value and filter_value != "none":
        reference = url_reference(filter_value)
        target = ids.get(reference) if reference else None
        if reference and (target is None or sm.local(target.tag) != "filter"):
            out.append((True, f"滤镜 #{reference} 不存在"))
        elif reference and any(sm.local(c.tag) == "feDropShadow" for c in target.iter()):
            out.append((True, NEVER["feDropShadow"]))
        elif reference and not is_shadow_filter(target):
            primitives = ", ".join(sorted({sm.local(c.tag) for c in target if isinstance(c.tag, str)}))
            out.append((True, f"滤镜 #{reference}（{primitives}）无法转为原生效果，只支持投影"))
        elif not reference and not css_drop_shadow(filter_value):
            out.append((True, f"滤镜 {filter_value} 无法转为原生效果，只支持 drop-shadow()"))
    if style.get("mask") and style["mask"] != "none":
        out.append((True, "蒙版 mask 无法转为原生对象"))
    clip = style.get("clip-path")
    if clip and clip != "none":
        target = ids.get(url_reference(clip) or "")
        if name != "image":
            out.append((True, "clip-path 只能用于 <image>（裁成矩形、圆角矩形、圆或椭圆）"))
        elif target is None or not _simple_clip(target):
            out.append((True, "图片的 clip-path 只能是一个 rect、circle 或 ellipse"))
    if style.get("mix-blend-mode") not in (None, "normal"):
        out.append((False, "混合模式在 PowerPoint 中会被忽略"))
    return out


def paint_reasons(style, ids):
    out = []
    for key in ("fill", "stroke"):
        reference = url_reference(style.get(key))
        if reference:
            target = ids.get(reference)
            kind = sm.local(target.tag) if target is not None else None
            if kind == "pattern":
                out.append((True, f"图案填充 #{reference} 无法转为原生填充"))
            elif kind not in ("linearGradient", "radialGradient"):
                out.append((True, f"{key} 引用的 #{reference} 不存在"))
    return out


def reference_reasons(element, name, ids, slide_path, deck_dir):
    """Pictures, <use> targets and path data, each of which must resolve for the converter to carry it."""
    out = []
    if name == "image":
        kind, payload = picture_source(sm.href(element), slide_path, deck_dir)
        if kind == "error":
            out.append((True, payload))
        elif not readable_picture(kind, payload):
            out.append((True, "图片文件损坏或不是 PNG、JPEG、GIF"))
    if name == "use":
        reference = sm.href(element).lstrip("#")
        if reference not in ids:
            out.append((True, f"<use> 引用的 #{reference} 不存在"))
    if name == "path":
        try:
            sm.parse_path(element.get("d"))
        except (ValueError, TypeError, IndexError) as error:
            out.append((True, f"路径数据无法解析：{error}"))
    return out


def _simple_clip(node):
    shapes = [c for c in node if isinstance(c.tag, str) and sm.local(c.tag) not in ("title", "desc")]
    return len(shapes) == 1 and sm.local(shapes[0].tag) in ("rect", "circle", "ellipse")


def payload_findings(element):
    """Findings for a native-object group: formula, table or chart with its JSON metadata."""
    kind = (element.get("data-pptx-replace-with") or "").strip().lower()
    out = []
    meta = next((c for c in element if sm.local(c.tag) == "metadata"), None)
    text = "".join(meta.itertext()).strip() if meta is not None else ""
    if not text:
        blocking = kind == "formula" or (element.get("data-pptx-native-authority") or "").lower() == "json"
        out.append(Finding(blocking, describe(element), f"{kind} 块缺少 <metadata> JSON 数据"))
        return out, None
    try:
        payload = json.loads(text)
    except ValueError as error:
        return [Finding(True, describe(element), f"{kind} 块的 metadata 不是合法 JSON：{error}")], None
    if not isinstance(payload, dict):
        return [Finding(True, describe(element), f"{kind} 块的 metadata 必须是 JSON 对象")], None
    return out, payload


def walk(root):
    """Elements in document order with their depth, skipping the inside of native-object groups' metadata."""
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        if not isinstance(node.tag, str):
            continue
        yield node, depth
        if sm.local(node.tag) == "metadata" or sm.local(node.tag) in NEVER:
            continue
        stack.extend((child, depth + 1) for child in reversed(node))
