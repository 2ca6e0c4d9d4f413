"""Office Math (OMML) back to the LaTeX that the formula parser reads, so that an imported equation stays one.

Only the structure is read: fractions, scripts, radicals, large operators, delimiters, accents, bars, functions,
limits, matrices and equation arrays. Anything else contributes its text; nothing is dropped.
"""

from .formula_parser import ACCENTS, GREEK, NARY, SYMBOLS, FUNCTIONS, LIMITS

M = "{http://schemas.openxmlformats.org/officeDocument/2006/math}"
MAX_DEPTH = 64

_COMMAND_OF = {}
for _table in (SYMBOLS, GREEK, NARY):
    for _name, _char in _table.items():
        if len(_char) == 1 and _name.isalpha():
            _COMMAND_OF.setdefault(_char, _name)
_COMMAND_OF.update({"−": None, "ϵ": "epsilon", "ε": "varepsilon", "φ": "varphi", "ϕ": "phi"})
_ACCENT_OF = {char: name for name, char in ACCENTS.items() if not name.startswith("wide")}
_ACCENT_OF.update({"\u0304": "bar", "\u02c6": "hat", "^": "hat", "~": "tilde", "\u2192": "vec"})
_DELIMITER = {"(": "(", ")": ")", "[": "[", "]": "]", "{": "\\{", "}": "\\}", "|": "|", "‖": "\\|", "⟨": "\\langle",
              "⟩": "\\rangle", "⌈": "\\lceil", "⌉": "\\rceil", "⌊": "\\lfloor", "⌋": "\\rfloor", "": "."}


class TooDeep(ValueError):
    pass


def omml_to_latex(element):
    """The LaTeX of an `m:oMath` or `m:oMathPara` element; raises ValueError for a tree nested too deeply."""
    return _content(element, 0).strip()


def _local(element):
    return element.tag.rpartition("}")[2] if isinstance(element.tag, str) else ""


def _value(element, path, default=None):
    found = element.find(path)
    return found.get(M + "val", default) if found is not None else default


def _content(element, depth):
    if depth > MAX_DEPTH:
        raise TooDeep("公式嵌套过深")
    parts = []
    for child in element:
        name = _local(child)
        if name in ("rPr", "ctrlPr") or name.endswith("Pr"):
            continue
        parts.append(_READERS.get(name, _content)(child, depth + 1))
    return "".join(parts)


def _part(element, name, depth):
    found = element.find(M + name)
    return _content(found, depth) if found is not None else ""


def _run(element, depth):
    text = "".join(t.text or "" for t in element.iter(M + "t"))
    upright = _value(element, f"{M}rPr/{M}sty") == "p" or element.find(f"{M}rPr/{M}nor") is not None
    if upright and text.strip() in FUNCTIONS | LIMITS:
        return "\\%s " % text.strip()
    if upright and text.strip() and any(c.isalpha() for c in text):
        return "\\mathrm{%s}" % _escaped(text)
    return "".join(_character(c) for c in text)


def _escaped(text):
    return "".join("\\" + c if c in "{}%$&#_" else c for c in text)


def _character(char):
    if char == "−":
        return "-"
    command = _COMMAND_OF.get(char)
    if command:
        return "\\%s " % command
    return "\\" + char if char in "{}%$&#_" else char


def _fraction(element, depth):
    return "\\frac{%s}{%s}" % (_part(element, "num", depth), _part(element, "den", depth))


def _scripts(element, depth):
    out = "{%s}" % _part(element, "e", depth)
    if element.find(M + "sub") is not None:
        out += "_{%s}" % _part(element, "sub", depth)
    if element.find(M + "sup") is not None:
        out += "^{%s}" % _part(element, "sup", depth)
    return out


def _pre_scripts(element, depth):
    return "{}_{%s}^{%s}{%s}" % (_part(element, "sub", depth), _part(element, "sup", depth), _part(element, "e", depth))


def _radical(element, depth):
    degree = "" if _value(element, f"{M}radPr/{M}degHide") in ("1", "on", "true") else _part(element, "deg", depth)
    body = _part(element, "e", depth)
    return "\\sqrt[%s]{%s}" % (degree, body) if degree.strip() else "\\sqrt{%s}" % body


def _nary(element, depth):
    char = _value(element, f"{M}naryPr/{M}chr", "∫")
    command = next((name for name, c in NARY.items() if c == char), None)
    out = "\\%s" % command if command else _character(char)
    hidden = lambda key: _value(element, f"{M}naryPr/{M}{key}") in ("1", "on", "true")  # noqa: E731
    if not hidden("subHide") and element.find(M + "sub") is not None:
        out += "_{%s}" % _part(element, "sub", depth)
    if not hidden("supHide") and element.find(M + "sup") is not None:
        out += "^{%s}" % _part(element, "sup", depth)
    return out + "{%s}" % _part(element, "e", depth)


def _delimited(element, depth):
    opener = _value(element, f"{M}dPr/{M}begChr", "(")
    closer = _value(element, f"{M}dPr/{M}endChr", ")")
    separator = _value(element, f"{M}dPr/{M}sepChr", "|")
    parts = [_content(e, depth) for e in element.findall(M + "e")]
    inner = (" \\middle%s " % _DELIMITER.get(separator, separator)).join(parts) if len(parts) > 1 else "".join(parts)
    return "\\left%s %s \\right%s" % (_DELIMITER.get(opener, "."), inner, _DELIMITER.get(closer, "."))


def _accent(element, depth):
    name = _ACCENT_OF.get(_value(element, f"{M}accPr/{M}chr", "\u0302"), "hat")
    return "\\%s{%s}" % (name, _part(element, "e", depth))


def _bar(element, depth):
    below = _value(element, f"{M}barPr/{M}pos", "bot") == "bot"
    return "\\%s{%s}" % ("underline" if below else "overline", _part(element, "e", depth))


def _function(element, depth):
    return "%s{%s}" % (_part(element, "fName", depth).strip(), _part(element, "e", depth))


def _limit(script):
    def read(element, depth):
        # A script right after a command (\lim, \underbrace{...}) is read as that command's limit, so it stays bare.
        base = _part(element, "e", depth).strip()
        return "%s%s{%s}" % (base if base.startswith("\\") else "{%s}" % base, script, _part(element, "lim", depth))
    return read


def _group_character(element, depth):
    char = _value(element, f"{M}groupChrPr/{M}chr", "\u23df")
    body = _part(element, "e", depth)
    return "\\overbrace{%s}" % body if char == "\u23de" else "\\underbrace{%s}" % body


def _matrix(element, depth):
    rows = [" & ".join(_content(e, depth) for e in row.findall(M + "e")) for row in element.findall(M + "mr")]
    return "\\begin{matrix}%s\\end{matrix}" % " \\\\ ".join(rows)


def _equation_array(element, depth):
    return "\\begin{aligned}%s\\end{aligned}" % " \\\\ ".join(_content(e, depth) for e in element.findall(M + "e"))


def _paragraph(element, depth):
    return " \\\\ ".join(_content(m, depth) for m in element.findall(M + "oMath"))


_READERS = {
    "r": _run, "f": _fraction, "sSub": _scripts, "sSup": _scripts, "sSubSup": _scripts, "sPre": _pre_scripts,
    "rad": _radical, "nary": _nary, "d": _delimited, "acc": _accent, "bar": _bar, "func": _function,
    "limLow": _limit("_"), "limUpp": _limit("^"), "groupChr": _group_character, "m": _matrix,
    "eqArr": _equation_array, "oMathPara": _paragraph,
}
