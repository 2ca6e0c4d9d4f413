#!/usr/bin/env python3
"""Prepare the formulas of slide SVG files for drawing and for export, in place.

Three passes per slide: existing inline formula markers are cleaned, bare math written into slide text becomes
inline formula markers, and every block formula gets a vector preview (one outline path when matplotlib is
present, else text with raised and lowered scripts). The LaTeX stays in the markup, so the converter still makes
native equations from it. Prints one JSON line: status, files_scanned, files_updated, formulas_compiled, warnings.

usage: ppt_formula_compiler.py <deck folder or slide.svg> [--slides name ...] [--ppt-master-scripts <folder>]
"""

import argparse
import json
import math
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
MAX_DEPTH = 64

parse_latex_expression = None
validate_inline = None
parser_knows = None

GREEK_NAMES = [
    "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu", "nu",
    "xi", "omicron", "pi", "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega"]
GREEK_LOWER = "αβγδεζηθικλμνξοπρστυφχψω"
GREEK_UPPER = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
SYMBOLS = {name: GREEK_LOWER[i] for i, name in enumerate(GREEK_NAMES)}
SYMBOLS.update({name.capitalize(): GREEK_UPPER[i] for i, name in enumerate(GREEK_NAMES)})
SYMBOLS.update({
    "varepsilon": "ε", "epsilon": "ε", "vartheta": "ϑ", "varpi": "ϖ", "varrho": "ϱ", "varsigma": "ς",
    "varphi": "φ", "phi": "φ", "ell": "ℓ", "hbar": "ℏ", "infty": "∞", "partial": "∂", "nabla": "∇", "pm": "±",
    "mp": "∓", "times": "×", "cdot": "·", "leq": "≤", "le": "≤", "geq": "≥", "ge": "≥", "neq": "≠", "ne": "≠",
    "approx": "≈", "equiv": "≡", "sim": "∼", "simeq": "≃", "propto": "∝", "ll": "≪", "gg": "≫", "to": "→",
    "rightarrow": "→", "leftarrow": "←", "Rightarrow": "⇒", "sum": "∑", "prod": "∏", "int": "∫", "langle": "⟨",
    "rangle": "⟩", "ldots": "…", "dots": "…"})
# Greek characters to the commands that write them.
GREEK_COMMANDS = {GREEK_LOWER[i]: "\\" + name for i, name in enumerate(GREEK_NAMES)}
GREEK_COMMANDS.update({GREEK_UPPER[i]: "\\" + name.capitalize() for i, name in enumerate(GREEK_NAMES)})
GREEK_COMMANDS.update({"ε": "\\varepsilon", "ϵ": "\\epsilon", "φ": "\\varphi", "ϕ": "\\phi", "ϑ": "\\vartheta",
                       "ϖ": "\\varpi", "ϱ": "\\varrho", "ς": "\\varsigma"})
SUBSCRIPTS = dict(zip("0123456789+-=()aehijklmnoprstuvx", "₀₁₂₃₄₅₆₇₈₉₊₋₌₍₎ₐₑₕᵢⱼₖₗₘₙₒₚᵣₛₜᵤᵥₓ"))
SUPERSCRIPTS = dict(zip("0123456789+-=()ni*", "⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁼⁽⁾ⁿⁱ∗"))
FORMATTING = {"mathrm", "mathit", "mathbf", "mathcal", "mathbb", "mathsf", "mathtt", "mathfrak", "text",
              "operatorname", "frac", "dfrac", "tfrac", "sqrt", "hat", "bar", "vec", "tilde", "dot", "ddot",
              "overline", "underline", "boldsymbol", "bm", "left", "right", "quad", "qquad", "cdots", "lim", "max",
              "min", "log", "ln", "exp", "sin", "cos", "tan", "in", "forall", "exists", "emptyset", "circ"}

SKIPPED_TAGS = {"defs", "metadata", "title", "desc", "style", "clipPath", "mask"}
SKIPPED_ATTRIBUTES = ("data-pptx-inline-formula", "data-pptx-replace-with", "baseline-shift",
                      "data-pptx-placeholder")
PROSE_GUARD = re.compile(r"https?://|\.\./|\./|\.(?:svg|png|jpe?g|webp|py|md|json|pptx)\b", re.I)
SCRIPT = r"[_^](?:\{[^{}]+\}|[A-Za-z0-9*+\-]{1,10})"
COMMAND_SCRIPT = r"[_^](?:\{[^{}]{1,8}\}|[A-Za-z0-9*+\-]{1,8})"
GREEK_CLASS = "\u0391-\u03a9\u03b1-\u03c9\u03d1\u03d5\u03d6\u03f1\u03f5"
TOKENS = re.compile(
    r"(?P<dollar>(?<!\\)\$(?P<inside>[^$\n]{1,80})(?<![\s\\])\$(?!\d))"
    rf"|(?P<greek>[{GREEK_CLASS}](?:{SCRIPT})+)"
    rf"|(?P<letter>(?<![A-Za-z0-9_./:\\\-])[A-Za-z](?:{SCRIPT})+(?!_[A-Za-z]))"
    rf"|(?P<command>\\[A-Za-z]{{2,16}}(?:\s*\{{[^{{}}]*\}})?(?:{COMMAND_SCRIPT})*)")


def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


# ---------------------------------------------------------------------------------------------------------------
# LaTeX text

def clean_latex(latex):
    text = (latex or "").strip()
    for opener, closer in (("$$", "$$"), ("$", "$"), ("\\[", "\\]"), ("\\(", "\\)")):
        if len(text) >= len(opener) + len(closer) and text.startswith(opener) and text.endswith(closer):
            text = text[len(opener):len(text) - len(closer)].strip()
            break
    text = re.sub(r"\\\\(?=[A-Za-z{}|,;:! ])", r"\\", text)
    for old, new in (("rm", "mathrm"), ("bf", "mathbf"), ("it", "mathit")):
        text = re.sub(r"\{\\%s\s+([^{}]*)\}" % old, lambda m: "\\%s{%s}" % (new, m.group(1).strip()), text)
        text = re.sub(r"\\%s\s*\{([^{}]*)\}" % old, lambda m: "\\%s{%s}" % (new, m.group(1)), text)
        text = re.sub(r"\\%s\s+([A-Za-z0-9]+)" % old, lambda m: "\\%s{%s}" % (new, m.group(1)), text)
    return text.strip()


def scripted(body, table):
    return "".join(table[c] for c in body) if body and all(c in table for c in body) else body


def preview(latex):
    """A readable Unicode rendering of LaTeX for places that show plain text."""
    text = clean_latex(latex)
    text = re.sub(r"\\(?:mathrm|mathit|mathbf|mathcal|mathbb|text|operatorname)\{([^{}]*)\}", r"\1", text)
    text = re.sub(r"\\([A-Za-z]+)", lambda m: SYMBOLS.get(m.group(1), m.group(1)), text)
    text = re.sub(r"_(?:\{([^{}]*)\}|(.))", lambda m: scripted(m.group(1) if m.group(1) is not None else m.group(2),
                                                               SUBSCRIPTS), text)
    text = re.sub(r"\^(?:\{([^{}]*)\}|(.))", lambda m: scripted(m.group(1) if m.group(1) is not None else m.group(2),
                                                                SUPERSCRIPTS), text)
    text = text.replace("{", "").replace("}", "").replace("\\,", " ").replace("\\;", " ").strip()
    return text or (latex or "").strip() or "?"


def accepted(latex):
    if not latex:
        return False
    if validate_inline is None:
        return True
    try:
        validate_inline(latex)
        return True
    except Exception:  # noqa: BLE001 - whatever the validator raises means "not a formula"
        return False


def known_commands(latex):
    """Whether every command in the text is one that math uses; "C:\\Users" is a path, not a formula."""
    for name in re.findall(r"\\([A-Za-z]+)", latex):
        if name not in SYMBOLS and name not in FORMATTING and not (parser_knows and parser_knows(name)):
            return False
    return True


def rewrite_script(script):
    operator, body = script[0], script[1:]
    body = body[1:-1].strip() if body.startswith("{") else body
    body = "".join(GREEK_COMMANDS.get(c, c) + (" " if c in GREEK_COMMANDS else "") for c in body).strip()
    if operator == "_" and re.fullmatch(r"[A-Za-z]{3,10}", body):
        return "_{\\mathrm{%s}}" % body
    if re.fullmatch(r"[A-Za-z0-9]", body):
        return operator + body
    return operator + "{" + body + "}"


def candidate(match):
    token = match.group(0)
    if match.group("dollar"):
        return clean_latex(match.group("inside"))
    if match.group("greek"):
        scripts = re.findall(SCRIPT, token[1:])
        return GREEK_COMMANDS.get(token[0], token[0]) + "".join(rewrite_script(s) for s in scripts)
    if match.group("letter"):
        scripts = re.findall(SCRIPT, token[1:])
        return token[0] + "".join(rewrite_script(s) for s in scripts)
    return clean_latex(token)


def split_runs(text):
    """Runs of ("text", value) and ("formula", latex, preview); None when nothing is promoted or replaced."""
    if not text or PROSE_GUARD.search(text):
        return None
    runs = []
    position = 0
    changed = False
    for match in TOKENS.finditer(text):
        token = match.group(0)
        latex = candidate(match)
        shown = preview(latex) if latex else ""
        is_command = bool(match.group("command"))
        if is_command and not known_commands(token):
            continue
        if latex and shown and known_commands(latex) and accepted(latex):
            runs.append(("text", text[position:match.start()]))
            runs.append(("formula", latex, shown))
            changed = True
        elif shown and shown != token and not match.group("dollar"):
            runs.append(("text", text[position:match.start()] + shown))
            changed = True
        else:
            continue
        position = match.end()
    if not changed:
        return None
    runs.append(("text", text[position:]))
    return runs


# ---------------------------------------------------------------------------------------------------------------
# Passes

def inline_markers(root, changed):
    for element in root.iter():
        latex = element.get("data-pptx-inline-formula")
        if latex is None:
            continue
        cleaned = clean_latex(latex)
        if local(element.tag) == "tspan":
            for key in ("x", "y", "dx", "dy", "baseline-shift"):
                if key in element.attrib:
                    del element.attrib[key]
                    changed[0] = True
        childless = len(element) == 0
        shown = preview(cleaned) if cleaned else ""
        if not cleaned or not accepted(cleaned):
            del element.attrib["data-pptx-inline-formula"]
            changed[0] = True
            if childless and shown and shown != "?":
                element.text = shown
            continue
        if cleaned != latex:
            element.set("data-pptx-inline-formula", cleaned)
            changed[0] = True
        current = element.text or ""
        if childless and (not current.strip() or current != current.strip() or any(c in current for c in "_^\\")):
            if current != shown:
                element.text = shown
                changed[0] = True


def excluded(element):
    if local(element.tag) in SKIPPED_TAGS:
        return True
    if any(element.get(key) is not None for key in SKIPPED_ATTRIBUTES):
        return True
    return (element.get("data-pptx-layer") or "").strip().lower() in ("master", "layout")


def eligible_nodes(root):
    out = []

    def walk(element, in_text, blocked, depth):
        if depth > MAX_DEPTH:
            return
        name = local(element.tag)
        blocked = blocked or excluded(element)
        in_text = in_text or name == "text"
        if not blocked and in_text and name in ("text", "tspan"):
            out.append(element)
        for child in list(element):
            walk(child, in_text, blocked, depth + 1)

    walk(root, False, False, 0)
    return out


def formula_span(tag_namespace, latex, shown):
    span = ET.Element(tag_namespace + "tspan")
    span.set("data-pptx-inline-formula", latex)
    span.text = shown
    return span


def apply_runs(runs, namespace):
    """The leading text and the new spans (each with its tail) for a run list."""
    lead = []
    spans = []
    for run in runs:
        if run[0] == "text":
            if spans:
                spans[-1].tail = (spans[-1].tail or "") + run[1]
            else:
                lead.append(run[1])
        else:
            spans.append(formula_span(namespace, run[1], run[2]))
    return "".join(lead), spans


def bare_math(root, changed):
    for node in eligible_nodes(root):
        namespace = node.tag[:node.tag.index("}") + 1] if node.tag.startswith("{") else ""
        runs = split_runs(node.text)
        if runs:
            node.text, spans = apply_runs(runs, namespace)
            for offset, span in enumerate(spans):
                node.insert(offset, span)
            changed[0] = True
        index = 0
        while index < len(node):
            child = node[index]
            runs = split_runs(child.tail)
            if runs:
                child.tail, spans = apply_runs(runs, namespace)
                for offset, span in enumerate(spans):
                    node.insert(index + 1 + offset, span)
                index += len(spans)
                changed[0] = True
            index += 1


def number_text(value):
    return format(value, "g")


def finite_numbers(values):
    try:
        numbers = [float(v) for v in values]
    except (TypeError, ValueError):
        return None
    return numbers if all(math.isfinite(n) for n in numbers) else None


def block_box(group, payload):
    single = finite_numbers([group.get(k) for k in ("data-pptx-x", "data-pptx-y", "data-pptx-width",
                                                    "data-pptx-height")])
    if single and single[2] > 0 and single[3] > 0:
        return single
    bounds = group.get("data-pptx-bounds")
    if bounds:
        parts = [p for p in re.split(r"[\s,]+", bounds.strip()) if p]
        values = finite_numbers(parts) if len(parts) == 4 else None
        if values and values[2] > 0 and values[3] > 0:
            return values
    values = finite_numbers([payload.get(k) for k in ("x", "y", "width", "height")])
    if values and values[2] > 0 and values[3] > 0:
        return values
    return None


def block_formulas(root, file_name, changed, warnings):
    compiled = 0
    number = 0
    for group in root.iter():
        if local(group.tag) != "g" or (group.get("data-pptx-replace-with") or "").strip().lower() != "formula":
            continue
        number += 1
        ident = (group.get("id") or "").strip()
        if not ident:
            ident = f"eq-block-{number}"
            group.set("id", ident)
            changed[0] = True
        meta = next((c for c in group if local(c.tag) == "metadata"), None)
        if meta is None or not "".join(meta.itertext()).strip():
            continue
        try:
            payload = json.loads("".join(meta.itertext()))
        except ValueError as error:
            warnings.append(f"{file_name} ({ident}): invalid JSON metadata: {error}")
            continue
        if not isinstance(payload, dict) or not isinstance(payload.get("latex"), str) or not payload["latex"]:
            continue
        latex = clean_latex(payload["latex"])
        if latex != payload["latex"]:
            payload["latex"] = latex
            for child in list(meta):
                meta.remove(child)
            meta.text = json.dumps(payload, ensure_ascii=False)
            changed[0] = True
        box = block_box(group, payload)
        if box is None:
            warnings.append(f"{file_name} ({ident}): missing valid bounds")
            continue
        write_box(group, box, changed)
        drawing = build_preview(latex, payload, box, group.tag[:group.tag.index("}") + 1] if group.tag.startswith("{")
                                else "")
        if drawing is None:
            warnings.append(f"{file_name} ({ident}): kept existing fallback")
            continue
        compiled += 1
        current = [c for c in group if local(c.tag) != "metadata"]
        if "".join(ET.tostring(c, encoding="unicode") for c in current) != ET.tostring(drawing, encoding="unicode"):
            for child in current:
                group.remove(child)
            group.append(drawing)
            changed[0] = True
    return compiled


def write_box(group, box, changed):
    text = " ".join(number_text(v) for v in box)
    if group.get("data-pptx-bounds") != text:
        group.set("data-pptx-bounds", text)
        changed[0] = True
    for key, value in zip(("data-pptx-x", "data-pptx-y", "data-pptx-width", "data-pptx-height"), box):
        if group.get(key) is None:
            group.set(key, number_text(value))
            changed[0] = True


# ---------------------------------------------------------------------------------------------------------------
# Block previews

def payload_style(payload):
    size = payload.get("font_size", 28)
    size = float(size) if isinstance(size, (int, float)) and not isinstance(size, bool) else 28.0
    colour = payload.get("color") if isinstance(payload.get("color"), str) else "#16324F"
    align = str(payload.get("align", "center")).lower()
    return size, colour, align if align in ("left", "center", "right") else "center"


def build_preview(latex, payload, box, namespace):
    size, colour, align = payload_style(payload)
    # An element without children is false in a test, so the outline path is compared with None.
    outline = outline_preview(latex, size, colour, align, box, namespace)
    return outline if outline is not None else text_preview(latex, size, colour, align, box, namespace)


def tier_one_latex(latex):
    if not latex or re.search(r"[\u3400-\u9fff\uf900-\ufaff\u3040-\u30ff\uac00-\ud7af]", latex):
        return None
    if re.search(r"\\(?:begin|end|ce|color|textcolor)\s*\{", latex):
        return None
    text = latex.replace("\\qquad", "\\ \\ \\ \\ ").replace("\\quad", "\\ \\ ")
    text = re.sub(r"\\(?:text|operatorname)\{", r"\\mathrm{", text)
    text = re.sub(r"\\(?:boldsymbol|bm)\{", r"\\mathbf{", text)
    text = re.sub(r"\\(?:boldsymbol|bm)\s+(\\[A-Za-z]+|.)", r"\\mathbf{\1}", text)
    text = re.sub(r"\\(vec|hat|bar|tilde|ddot|dot)\s+(\\[A-Za-z]+|[A-Za-z])", r"\\\1{\2}", text)
    text = re.sub(r"\\dots(?![A-Za-z])", r"\\ldots", text)
    text = re.sub(r"\\[dt]frac(?![A-Za-z])", r"\\frac", text)
    for old, new in (("le", "leq"), ("ge", "geq"), ("ne", "neq"), ("to", "rightarrow"), ("implies", "Rightarrow"),
                     ("iff", "Leftrightarrow")):
        text = re.sub(r"\\%s(?![A-Za-z])" % old, lambda m, new=new: "\\" + new, text)
    text = re.sub(r"\\[lr]vert(?![A-Za-z])", "|", text)
    text = re.sub(r"\\(?:displaystyle|textstyle|limits|nolimits)(?![A-Za-z])", "", text)
    return text.strip()


def outline_preview(latex, size, colour, align, box, namespace):
    rewritten = tier_one_latex(latex)
    if not rewritten:
        return None
    try:
        import matplotlib
        matplotlib.rcParams["mathtext.fontset"] = "stix"
        from matplotlib.font_manager import FontProperties
        from matplotlib.textpath import TextToPath
        converter = TextToPath()
        font_size = max(12.0, min(240.0, size)) * 1.15
        vertices, codes = converter.get_text_path(FontProperties(size=font_size), f"${rewritten}$", ismath=True)
    except Exception:  # noqa: BLE001 - matplotlib missing or refusing the LaTeX: the text preview is next
        return None
    if len(vertices) == 0:
        return None
    unit = font_size / (getattr(converter, "FONT_SCALE", None) or 100)
    points = [(float(x) * unit, -float(y) * unit) for x, y in vertices]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    natural_w, natural_h = max(xs) - min(xs), max(ys) - min(ys)
    if natural_w <= 0.1 or natural_h <= 0.1:
        return None
    x, y, w, h = box
    pad_x, pad_y = min(8, 0.03 * w), min(6, 0.06 * h)
    scale = min(1.0, max(16, w - 2 * pad_x) / natural_w, max(12, h - 2 * pad_y) / natural_h)
    width, height = natural_w * scale, natural_h * scale
    left = {"center": x + (w - width) / 2, "right": x + w - pad_x - width, "left": x + pad_x}[align]
    top = y + (h - height) / 2

    def place(p):
        return "%.2f %.2f" % (left + (p[0] - min(xs)) * scale, top + (p[1] - min(ys)) * scale)

    commands = []
    index = 0
    while index < len(points):
        code = int(codes[index])
        if code == 1:
            commands.append("M" + place(points[index]))
            index += 1
        elif code == 2:
            commands.append("L" + place(points[index]))
            index += 1
        elif code == 3:
            commands.append("Q" + " ".join(place(p) for p in points[index:index + 2]))
            index += 2
        elif code == 4:
            commands.append("C" + " ".join(place(p) for p in points[index:index + 3]))
            index += 3
        else:
            commands.append("Z")
            index += 1
    path = ET.Element(namespace + "path")
    path.set("d", "".join(commands))
    path.set("fill", colour)
    return path


class TooDeep(Exception):
    pass


def flatten(node, depth=0):
    """Segments (text, "normal" | "sub" | "sup", italic) of a formula tree; None beyond the depth bound."""
    try:
        return _flatten(node, depth)
    except TooDeep:
        return None


def _flatten(node, depth):
    if depth > MAX_DEPTH:
        raise TooDeep
    if not node:
        return []
    return FLATTEN.get(node.get("kind"), lambda n, d: [])(node, depth + 1)


def _scripted(node, mode, depth):
    return [(text, mode, italic) for text, _, italic in _flatten(node, depth)] if node else []


def _plain(text):
    return (text, "normal", False)


def _flat_text(node, depth):
    value = node["text"]
    return [(value, "normal", len(value) == 1 and value.isalpha() and node.get("style") not in ("upright", "bold"))]


def _flat_row(node, depth):
    return [segment for item in node["items"] for segment in _flatten(item, depth)]


def _flat_scripts(node, depth):
    return (_flatten(node["base"], depth) + _scripted(node.get("sub"), "sub", depth)
            + _scripted(node.get("sup"), "sup", depth))


def _flat_frac(node, depth):
    return ([_plain("(")] + _flatten(node["num"], depth) + [_plain(")/(")] + _flatten(node["den"], depth)
            + [_plain(")")])


def _flat_radical(node, depth):
    return [_plain("√(")] + _flatten(node["body"], depth) + [_plain(")")]


def _flat_nary(node, depth):
    return ([_plain(node.get("symbol") or "∑")] + _scripted(node.get("lower"), "sub", depth)
            + _scripted(node.get("upper"), "sup", depth) + _flatten(node.get("body"), depth))


def _flat_delimited(node, depth):
    out = [_plain(node.get("left") if node.get("left") is not None else "(")]
    for index, part in enumerate(node.get("parts", [])):
        if index:
            out.append(_plain(node.get("separator") or ", "))
        out.extend(_flatten(part, depth))
    out.append(_plain(node.get("right") if node.get("right") is not None else ")"))
    return out


def _flat_body(node, depth):
    return _flatten(node["body"], depth)


def _flat_limit(node, depth):
    return _flatten(node["base"], depth) + _scripted(node["lower"], "sub", depth)


def _flat_rows(node, depth):
    out = []
    for r, cells in enumerate(node["rows"]):
        if r:
            out.append(_plain("; "))
        for c, cell in enumerate(cells if node["kind"] == "matrix" else [cells]):
            if c:
                out.append(_plain(", "))
            out.extend(_flatten(cell, depth))
    return out


FLATTEN = {"text": _flat_text, "row": _flat_row, "scripts": _flat_scripts, "frac": _flat_frac,
           "radical": _flat_radical, "nary": _flat_nary, "delimited": _flat_delimited, "accent": _flat_body,
           "bar": _flat_body, "brace": _flat_body, "limit": _flat_limit, "matrix": _flat_rows, "lines": _flat_rows}


def text_preview(latex, size, colour, align, box, namespace):
    if parse_latex_expression is None:
        return None
    try:
        segments = flatten(parse_latex_expression(latex))
    except Exception:  # noqa: BLE001 - a parser that refuses the LaTeX leaves the old preview
        return None
    if not segments:
        return None
    x, y, w, h = box
    anchor_x = {"center": x + w / 2, "right": x + w - 8, "left": x + 8}[align]
    element = ET.Element(namespace + "text")
    element.set("x", "%.1f" % anchor_x)
    element.set("y", "%.1f" % (y + h / 2 + 0.34 * size))
    element.set("text-anchor", {"center": "middle", "right": "end", "left": "start"}[align])
    element.set("font-family", "Cambria Math, Georgia, Times New Roman, serif")
    element.set("font-size", "%.1f" % size)
    element.set("fill", colour)
    shift = 0.0
    small = max(10.0, 0.68 * size)
    for value, mode, italic in segments:
        if not value:
            continue
        span = ET.SubElement(element, namespace + "tspan")
        target = {"sub": 0.28 * size, "sup": -0.34 * size}.get(mode, 0.0)
        if abs(target - shift) > 1e-9:
            span.set("dy", "%.1f" % (target - shift))
            shift = target
        if mode != "normal":
            span.set("font-size", "%.1f" % small)
        if italic:
            span.set("font-style", "italic")
        span.text = value
    return element


# ---------------------------------------------------------------------------------------------------------------
# Files

def wrap_metadata(text):
    def replace(match):
        opening, content, closing = match.group(1), match.group(2), match.group(3)
        if not re.search(r'\btype\s*=\s*["\']application/json["\']', opening, re.I):
            return match.group(0)
        if not content.strip() or content.lstrip().startswith("<![CDATA[") or "]]>" in content:
            return match.group(0)
        decoded = (content.replace("&quot;", '"').replace("&apos;", "'").replace("&lt;", "<").replace("&gt;", ">")
                   .replace("&amp;", "&"))
        if "]]>" in decoded:
            return match.group(0)
        return f"{opening}<![CDATA[{decoded}]]>{closing}"

    return re.sub(r"(<metadata\b[^>]*>)(.*?)(</metadata>)", replace, text, flags=re.S)


def serialise(root):
    ET.register_namespace("", SVG_NS)
    ET.register_namespace("xlink", XLINK_NS)
    text = ET.tostring(root, encoding="unicode")
    if re.match(r"<[A-Za-z_][\w.-]*:svg\b", text[:256]):
        raise SystemExit("Refusing to write namespace-prefixed SVG root (%s)" % re.match(r"<([^\s>]+)", text).group(0)
                         + ">")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + wrap_metadata(text) + "\n"


def write_atomically(path, text):
    """The converter has its own; this script also runs where the converter folder is absent, so it keeps this one."""
    folder = os.path.dirname(os.path.abspath(path))
    mode = os.stat(path).st_mode & 0o7777
    handle, temporary = tempfile.mkstemp(prefix=".formula-", suffix=".svg", dir=folder)
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as stream:
            stream.write(text)
        # The temporary file is its owner's alone; the slide keeps the mode it had.
        os.chmod(temporary, mode)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def process(path, warnings):
    """(updated, formulas compiled) for one slide file."""
    with open(path, encoding="utf-8") as stream:
        text = stream.read()
    prefixed = re.search(r"<[A-Za-z_][\w.-]*:svg\b", text[:512]) is not None
    if not prefixed and not any(mark in text for mark in ("data-pptx-", "_", "^", "\\", "$")):
        return False, 0
    name = os.path.basename(path)
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        warnings.append(f"{name}: XML parse error: {error}")
        return False, 0
    changed = [prefixed]
    inline_markers(root, changed)
    bare_math(root, changed)
    compiled = block_formulas(root, name, changed, warnings)
    if changed[0]:
        write_atomically(path, serialise(root))
    return changed[0], compiled


def slide_files(target, names):
    if os.path.isfile(target):
        return [target] if target.lower().endswith(".svg") else []
    roundtrip = any(os.path.isfile(os.path.join(target, *p)) for p in (
        ("analysis", "roundtrip_manifest.json"), ("roundtrip_manifest.json",), ("sources", "source.pptx")))
    order = (["authoring-svg-flat", "svg_output", "slides", "svg_final"] if roundtrip
             else ["svg_output", "authoring-svg-flat", "slides", "svg_final"])
    files = []
    for folder in order:
        path = os.path.join(target, folder)
        if not os.path.isdir(path):
            continue
        files = [os.path.join(path, n) for n in os.listdir(path) if n.lower().endswith(".svg")
                 and not n.startswith("_") and os.path.isfile(os.path.join(path, n))]
        if files:
            break
    files.sort(key=lambda p: p.lower())
    if names:
        wanted = {os.path.basename(n.replace("\\", "/")).lower() for n in names}
        files = [f for f in files if os.path.basename(f).lower() in wanted]
    return files


def load_tool(folder):
    global parse_latex_expression, validate_inline, parser_knows
    if folder and os.path.isdir(folder):
        sys.path.insert(0, folder)
    try:
        from svg_to_pptx.native_objects.formula_parser import known_command
        from svg_to_pptx.native_objects.formula_parser import parse_latex_expression as parser
        parse_latex_expression, parser_knows = parser, known_command
    except Exception:  # noqa: BLE001 - the tool is optional
        parse_latex_expression = parser_knows = None
    try:
        from svg_to_pptx.native_objects.formula_compiler import compile_latex_to_inline_omml as compiler
        validate_inline = compiler
    except Exception:  # noqa: BLE001 - the tool is optional
        validate_inline = None


def main(argv=None):
    parser = argparse.ArgumentParser(description="prepare slide formulas")
    parser.add_argument("deck_dir")
    parser.add_argument("--slides", nargs="*", default=[])
    parser.add_argument("--ppt-master-scripts", default="")
    args = parser.parse_args(argv)
    load_tool(args.ppt_master_scripts)
    warnings = []
    files = slide_files(args.deck_dir, args.slides)
    updated = compiled = 0
    for path in files:
        changed, count = process(path, warnings)
        updated += 1 if changed else 0
        compiled += count
    print(json.dumps({"status": "ok", "files_scanned": len(files), "files_updated": updated,
                      "formulas_compiled": compiled, "warnings": warnings}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
