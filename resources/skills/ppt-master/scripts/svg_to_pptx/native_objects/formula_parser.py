"""LaTeX math to a formula tree.

The tree is made of plain dictionaries, each with a "kind":

- row: {"kind": "row", "items": [node, ...]}
- text: {"kind": "text", "text": str, "style": "italic" | "upright" | "bold" | "script" | "double" | "fraktur" |
  "sans" | "mono" | None}; None leaves the choice to the reader (single letters italic, the rest upright)
- scripts: {"kind": "scripts", "base": node, "sub": node or None, "sup": node or None}
- frac: {"kind": "frac", "num": node, "den": node, "bar": bool}
- radical: {"kind": "radical", "body": node, "index": node or None}
- nary: {"kind": "nary", "symbol": str, "lower": node or None, "upper": node or None, "body": node,
  "limits": "under" | "side"}
- delimited: {"kind": "delimited", "left": str, "right": str, "separator": str, "parts": [node, ...]}
- accent: {"kind": "accent", "mark": str, "body": node}
- bar: {"kind": "bar", "position": "top" | "bottom", "body": node}
- brace: {"kind": "brace", "position": "top" | "bottom", "body": node, "label": node or None}
- limit: {"kind": "limit", "base": node, "lower": node}
- matrix: {"kind": "matrix", "rows": [[node, ...], ...]}
- lines: {"kind": "lines", "rows": [node, ...]} (aligned equations, one row per line)

`parse_latex_expression` raises `FormulaError` for anything it does not know, so that callers can tell a formula
from prose; nesting deeper than `MAX_DEPTH` is refused the same way.
"""

import re

MAX_DEPTH = 64


class FormulaError(ValueError):
    """LaTeX that is no formula this parser can carry."""


GREEK = {
    "alpha": "α", "beta": "β", "gamma": "γ", "delta": "δ", "epsilon": "ϵ", "varepsilon": "ε", "zeta": "ζ",
    "eta": "η", "theta": "θ", "vartheta": "ϑ", "iota": "ι", "kappa": "κ", "lambda": "λ", "mu": "μ", "nu": "ν",
    "xi": "ξ", "pi": "π", "varpi": "ϖ", "rho": "ρ", "varrho": "ϱ", "sigma": "σ", "varsigma": "ς", "tau": "τ",
    "upsilon": "υ", "phi": "ϕ", "varphi": "φ", "chi": "χ", "psi": "ψ", "omega": "ω",
    "Gamma": "Γ", "Delta": "Δ", "Theta": "Θ", "Lambda": "Λ", "Xi": "Ξ", "Pi": "Π", "Sigma": "Σ",
    "Upsilon": "Υ", "Phi": "Φ", "Psi": "Ψ", "Omega": "Ω",
}
SYMBOLS = {
    "pm": "±", "mp": "∓", "times": "×", "div": "÷", "cdot": "·", "ast": "∗", "star": "⋆", "circ": "∘",
    "bullet": "•", "oplus": "⊕", "otimes": "⊗", "odot": "⊙", "cup": "∪", "cap": "∩", "setminus": "∖",
    "wedge": "∧", "land": "∧", "vee": "∨", "lor": "∨", "neg": "¬", "lnot": "¬",
    "leq": "≤", "le": "≤", "geq": "≥", "ge": "≥", "neq": "≠", "ne": "≠", "approx": "≈", "equiv": "≡",
    "sim": "∼", "simeq": "≃", "cong": "≅", "propto": "∝", "ll": "≪", "gg": "≫", "prec": "≺", "succ": "≻",
    "preceq": "⪯", "succeq": "⪰", "subset": "⊂", "supset": "⊃", "subseteq": "⊆", "supseteq": "⊇",
    "in": "∈", "notin": "∉", "ni": "∋", "perp": "⊥", "parallel": "∥", "mid": "∣", "models": "⊨",
    "vdash": "⊢", "triangleq": "≜", "doteq": "≐", "coloneqq": "≔",
    "to": "→", "rightarrow": "→", "leftarrow": "←", "gets": "←", "leftrightarrow": "↔", "Rightarrow": "⇒",
    "Leftarrow": "⇐", "Leftrightarrow": "⇔", "implies": "⇒", "iff": "⇔", "mapsto": "↦", "uparrow": "↑",
    "downarrow": "↓", "longrightarrow": "⟶", "longleftarrow": "⟵", "Longrightarrow": "⟹", "nearrow": "↗",
    "searrow": "↘", "rightleftharpoons": "⇌", "hookrightarrow": "↪",
    "infty": "∞", "partial": "∂", "nabla": "∇", "forall": "∀", "exists": "∃", "nexists": "∄",
    "emptyset": "∅", "varnothing": "∅", "ell": "ℓ", "hbar": "ℏ", "Re": "ℜ", "Im": "ℑ", "aleph": "ℵ",
    "angle": "∠", "triangle": "△", "square": "□", "prime": "′", "degree": "°", "dagger": "†",
    "ldots": "…", "dots": "…", "cdots": "⋯", "vdots": "⋮", "ddots": "⋱", "therefore": "∴", "because": "∵",
    "langle": "⟨", "rangle": "⟩", "lceil": "⌈", "rceil": "⌉", "lfloor": "⌊", "rfloor": "⌋",
    "vert": "|", "Vert": "‖", "lvert": "|", "rvert": "|", "lVert": "‖", "rVert": "‖", "|": "‖",
    "{": "{", "}": "}", "%": "%", "$": "$", "&": "&", "#": "#", "_": "_",
}
NARY = {"sum": "∑", "prod": "∏", "coprod": "∐", "int": "∫", "iint": "∬", "iiint": "∭", "oint": "∮",
        "bigcup": "⋃", "bigcap": "⋂", "bigoplus": "⨁", "bigotimes": "⨂", "bigvee": "⋁", "bigwedge": "⋀"}
FUNCTIONS = {"sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh", "tanh", "log",
             "ln", "lg", "exp", "det", "dim", "ker", "deg", "gcd", "arg", "hom", "Pr", "tr", "sgn", "diag", "rank"}
LIMITS = {"lim", "max", "min", "sup", "inf", "limsup", "liminf", "argmax", "argmin"}
ACCENTS = {"hat": "\u0302", "widehat": "\u0302", "bar": "\u0305", "vec": "\u20d7", "tilde": "\u0303",
           "widetilde": "\u0303", "dot": "\u0307", "ddot": "\u0308", "check": "\u030c", "breve": "\u0306",
           "acute": "\u0301", "grave": "\u0300"}
STYLES = {"mathrm": "upright", "text": "upright", "textrm": "upright", "operatorname": "upright", "mathbf": "bold",
          "textbf": "bold", "boldsymbol": "bold", "bm": "bold", "mathit": "italic", "textit": "italic",
          "mathcal": "script", "mathscr": "script", "mathbb": "double", "mathfrak": "fraktur", "mathsf": "sans",
          "textsf": "sans", "mathtt": "mono", "texttt": "mono"}
SPACES = {",": " ", ";": " ", ":": " ", ">": " ", "!": "", " ": " ", "quad": "  ", "qquad": "    ",
          "enspace": " ", "thinspace": " ", "medspace": " ", "thickspace": " "}
IGNORED = {"displaystyle", "textstyle", "scriptstyle", "limits", "nolimits", "left.", "right.", "big", "Big",
           "bigg", "Bigg", "bigl", "bigr", "Bigl", "Bigr", "biggl", "biggr", "Biggl", "Biggr"}
DELIMITERS = {"(": "(", ")": ")", "[": "[", "]": "]", "\\{": "{", "\\}": "}", "|": "|", ".": "", "\\|": "‖",
              "\\langle": "⟨", "\\rangle": "⟩", "\\lceil": "⌈", "\\rceil": "⌉", "\\lfloor": "⌊", "\\rfloor": "⌋",
              "\\vert": "|", "\\Vert": "‖", "\\lvert": "|", "\\rvert": "|", "/": "/"}
ENVIRONMENTS = {"matrix": ("", ""), "pmatrix": ("(", ")"), "bmatrix": ("[", "]"), "Bmatrix": ("{", "}"),
                "vmatrix": ("|", "|"), "Vmatrix": ("‖", "‖"), "smallmatrix": ("", ""), "array": ("", ""),
                "cases": ("{", ""), "aligned": None, "align": None, "align*": None, "gathered": None,
                "split": None, "equation": None, "equation*": None}


def known_command(name):
    """Whether `\\name` means something to the parser."""
    return (name in GREEK or name in SYMBOLS or name in NARY or name in FUNCTIONS or name in LIMITS
            or name in ACCENTS or name in STYLES or name in SPACES or name in IGNORED or name in {
                "frac", "dfrac", "tfrac", "cfrac", "binom", "sqrt", "left", "right", "middle", "begin", "end",
                "overline", "underline", "overbrace", "underbrace", "not", "mathop", "stackrel", "overset",
                "underset"})


TOKEN = re.compile(r"\\([A-Za-z]+\*?|.)|(\d+(?:\.\d+)?)|(\s+)|(.)", re.S)


def tokenize(latex):
    tokens = []
    for match in TOKEN.finditer(latex):
        command, digits, blank, char = match.groups()
        if command is not None:
            tokens.append(("cmd", command))
        elif digits is not None:
            tokens.append(("num", digits))
        elif blank is not None:
            tokens.append(("space", blank))
        else:
            tokens.append(("char", char))
    return tokens


def row(items):
    return {"kind": "row", "items": items}


def text(value, style=None):
    return {"kind": "text", "text": value, "style": style}


class Parser:
    def __init__(self, latex):
        self.tokens = tokenize(latex)
        self.position = 0
        self.depth = 0

    def peek(self, skip_space=True):
        position = self.position
        while skip_space and position < len(self.tokens) and self.tokens[position][0] == "space":
            position += 1
        return self.tokens[position] if position < len(self.tokens) else (None, None)

    def next(self):
        while self.position < len(self.tokens) and self.tokens[self.position][0] == "space":
            self.position += 1
        if self.position >= len(self.tokens):
            raise FormulaError("formula ends early")
        token = self.tokens[self.position]
        self.position += 1
        return token

    def enter(self):
        self.depth += 1
        if self.depth > MAX_DEPTH:
            raise FormulaError("formula nests too deeply")

    def leave(self):
        self.depth -= 1

    def parse(self):
        result = self.parse_row(stop=())
        if self.peek()[0] is not None:
            raise FormulaError("unexpected %r" % (self.peek()[1],))
        return result

    def parse_row(self, stop):
        """Atoms up to (not including) a stop token: ("char", "}"), ("cmd", "right"), "&", "\\\\" and so on."""
        self.enter()
        items = []
        while True:
            kind, value = self.peek()
            if kind is None or (kind, value) in stop:
                break
            if kind == "char" and value == "}" and ("char", "}") not in stop:
                raise FormulaError("unbalanced }")
            atom = self.parse_atom()
            if atom is None:
                continue
            items.append(self.parse_scripts(atom))
        self.leave()
        items = pair_brackets(items)
        return row(items) if len(items) != 1 else items[0]

    def parse_scripts(self, base):
        sub = sup = None
        while True:
            kind, value = self.peek()
            if kind == "char" and value in "_^":
                self.next()
                argument = self.parse_argument()
                if value == "_":
                    if sub is not None:
                        raise FormulaError("double subscript")
                    sub = argument
                else:
                    if sup is not None:
                        raise FormulaError("double superscript")
                    sup = argument
            elif kind == "char" and value == "'":
                self.next()
                prime = text("′")
                sup = prime if sup is None else row([sup, prime])
            else:
                break
        if base.get("kind") == "nary" and base["body"].get("items") == []:
            base.update(lower=sub, upper=sup)
            base["body"] = self.parse_nary_body()
            return base
        if sub is None and sup is None:
            return base
        if base.get("kind") == "text" and base.get("limit"):
            if sup is None:
                return {"kind": "limit", "base": text(base["text"], "upright"), "lower": sub}
        return {"kind": "scripts", "base": base, "sub": sub, "sup": sup}

    def parse_nary_body(self):
        kind, value = self.peek()
        if kind is None or (kind == "char" and value in "}&=+-<>") or (kind == "cmd" and value in ("right", "\\", "end")):
            return row([])
        atom = self.parse_atom()
        return self.parse_scripts(atom) if atom is not None else row([])

    def parse_argument(self):
        """One argument: a braced group or a single token."""
        kind, value = self.next()
        if kind == "char" and value == "{":
            group = self.parse_row(stop=(("char", "}"),))
            self.expect("}")
            return group
        if kind == "num":
            return text(value[0]) if len(value) > 1 and self._split_digit(value) else text(value)
        return self.atom_from(kind, value)

    def _split_digit(self, value):
        # In "x^23" only the 2 is the exponent, as TeX reads it; push the rest back.
        self.tokens[self.position - 1] = ("num", value[0])
        self.tokens.insert(self.position, ("num", value[1:]))
        return True

    def expect(self, char):
        kind, value = self.next()
        if kind != "char" or value != char:
            raise FormulaError("expected %s" % char)

    def parse_optional(self):
        kind, value = self.peek()
        if kind == "char" and value == "[":
            self.next()
            group = self.parse_row(stop=(("char", "]"),))
            self.expect("]")
            return group
        return None

    def parse_atom(self):
        kind, value = self.next()
        return self.atom_from(kind, value)

    def atom_from(self, kind, value):
        if kind == "num":
            return text(value)
        if kind == "char":
            if value == "{":
                group = self.parse_row(stop=(("char", "}"),))
                self.expect("}")
                return group
            if value in "_^":
                raise FormulaError("script without a base")
            if value in "&}":
                raise FormulaError("unexpected %s" % value)
            if value == "~":
                return text(" ")
            if value in "#%":
                raise FormulaError("unexpected %s" % value)
            return text(value)
        return self.command(value)

    def command(self, name):
        if name in GREEK:
            return text(GREEK[name], "upright" if name[0].isupper() else None)
        if name in SYMBOLS:
            return text(SYMBOLS[name])
        if name in SPACES:
            return text(SPACES[name]) if SPACES[name] else None
        if name in IGNORED:
            return None
        if name in NARY:
            return {"kind": "nary", "symbol": NARY[name], "lower": None, "upper": None, "body": row([]),
                    "limits": "side" if "int" in name else "under"}
        if name in FUNCTIONS:
            return text(name, "upright")
        if name in LIMITS:
            node = text(name, "upright")
            node["limit"] = True
            return node
        if name in STYLES:
            return self.styled(STYLES[name], name.startswith("text") or name == "operatorname")
        if name in ACCENTS:
            return {"kind": "accent", "mark": ACCENTS[name], "body": self.parse_argument()}
        handler = getattr(self, "cmd_" + name.rstrip("*"), None)
        if handler is None:
            raise FormulaError("unknown command \\%s" % name)
        return handler()

    def styled(self, style, literal):
        if literal:
            kind, value = self.next()
            if kind != "char" or value != "{":
                return text(value, style)
            raw = []
            depth = 0
            while True:
                if self.position >= len(self.tokens):
                    raise FormulaError("unclosed text")
                kind, value = self.tokens[self.position]
                self.position += 1
                if kind == "char" and value == "{":
                    depth += 1
                elif kind == "char" and value == "}":
                    if depth == 0:
                        break
                    depth -= 1
                if kind == "cmd":
                    value = SYMBOLS.get(value, value) if len(value) == 1 else "\\" + value
                raw.append(value)
            return text("".join(raw), style)
        body = self.parse_argument()
        return self.restyle(body, style)

    def restyle(self, node, style):
        if node.get("kind") == "text":
            node["style"] = style
        for key in ("items", "parts"):
            for child in node.get(key, []):
                self.restyle(child, style)
        for key in ("base", "body", "num", "den"):
            if isinstance(node.get(key), dict):
                self.restyle(node[key], style)
        return node

    def cmd_frac(self):
        return {"kind": "frac", "num": self.parse_argument(), "den": self.parse_argument(), "bar": True}

    cmd_dfrac = cmd_tfrac = cmd_cfrac = cmd_frac

    def cmd_binom(self):
        fraction = {"kind": "frac", "num": self.parse_argument(), "den": self.parse_argument(), "bar": False}
        return {"kind": "delimited", "left": "(", "right": ")", "separator": "", "parts": [fraction]}

    def cmd_sqrt(self):
        index = self.parse_optional()
        return {"kind": "radical", "body": self.parse_argument(), "index": index}

    def delimiter(self):
        kind, value = self.next()
        key = "\\" + value if kind == "cmd" else value
        if key not in DELIMITERS:
            raise FormulaError("unknown delimiter %s" % key)
        return DELIMITERS[key]

    def cmd_left(self):
        left = self.delimiter()
        parts = []
        separator = ""
        while True:
            parts.append(self.parse_row(stop=(("cmd", "right"), ("cmd", "middle"))))
            kind, value = self.next()
            if value == "right":
                break
            separator = self.delimiter()
        right = self.delimiter()
        return {"kind": "delimited", "left": left, "right": right, "separator": separator, "parts": parts}

    def cmd_overline(self):
        return {"kind": "bar", "position": "top", "body": self.parse_argument()}

    def cmd_underline(self):
        return {"kind": "bar", "position": "bottom", "body": self.parse_argument()}

    def brace(self, position):
        node = {"kind": "brace", "position": position, "body": self.parse_argument(), "label": None}
        kind, value = self.peek()
        if kind == "char" and value == ("^" if position == "top" else "_"):
            self.next()
            node["label"] = self.parse_argument()
        return node

    def cmd_overbrace(self):
        return self.brace("top")

    def cmd_underbrace(self):
        return self.brace("bottom")

    def cmd_not(self):
        following = self.parse_argument()
        if following.get("kind") == "text":
            return text(following["text"] + "\u0338")
        raise FormulaError("\\not needs a symbol")

    def cmd_mathop(self):
        return self.restyle(self.parse_argument(), "upright")

    def cmd_overset(self):
        over = self.parse_argument()
        base = self.parse_argument()
        return {"kind": "scripts", "base": base, "sub": None, "sup": over, "stacked": True}

    cmd_stackrel = cmd_overset

    def cmd_underset(self):
        under = self.parse_argument()
        return {"kind": "limit", "base": self.parse_argument(), "lower": under}

    def cmd_begin(self):
        name = self.environment_name()
        if name not in ENVIRONMENTS:
            raise FormulaError("unknown environment %s" % name)
        if name == "array":
            self.parse_argument()
        rows = self.parse_table(name)
        if ENVIRONMENTS[name] is None:
            return {"kind": "lines", "rows": [row(cells) if len(cells) != 1 else cells[0] for cells in rows]}
        left, right = ENVIRONMENTS[name]
        matrix = {"kind": "matrix", "rows": rows}
        if not left and not right:
            return matrix
        return {"kind": "delimited", "left": left, "right": right, "separator": "", "parts": [matrix]}

    def environment_name(self):
        self.expect("{")
        name = []
        while True:
            kind, value = self.next()
            if kind == "char" and value == "}":
                return "".join(name)
            name.append(value)

    def parse_table(self, name):
        rows = [[]]
        stop = (("char", "&"), ("cmd", "\\"), ("cmd", "end"))
        while True:
            rows[-1].append(self.parse_row(stop=stop))
            kind, value = self.next()
            if kind == "char" and value == "&":
                continue
            if kind == "cmd" and value == "\\":
                self.parse_optional()
                kind, value = self.peek()
                if kind == "cmd" and value == "end":
                    self.next()
                    break
                rows.append([])
                continue
            break
        if self.environment_name() != name:
            raise FormulaError("mismatched \\end")
        return [cells for cells in rows if any(c.get("items", True) for c in cells)]

    def cmd_end(self):
        raise FormulaError("\\end without \\begin")

    def cmd_right(self):
        raise FormulaError("\\right without \\left")

    cmd_middle = cmd_right


OPENERS = {"(": ")", "[": "]", "{": "}", "⟨": "⟩", "|": "|"}


def _bracket(item):
    """The bracket character an atom stands for, looking through scripts on it ("x)^2")."""
    if item.get("kind") == "text" and item.get("style") is None:
        return item["text"], None
    if item.get("kind") == "scripts" and item["base"].get("kind") == "text":
        return item["base"]["text"], item
    return None, None


def pair_brackets(items):
    """Bare brackets that match inside one row become delimited groups, as an equation editor shows them."""
    out = []
    stack = []
    for item in items:
        char, scripted = _bracket(item)
        if stack and char == OPENERS[out[stack[-1]]["text"]] and (char != "|" or len(out) > stack[-1] + 1):
            start = stack.pop()
            opener = out[start]["text"]
            inner = out[start + 1:]
            del out[start:]
            group = {"kind": "delimited", "left": opener, "right": char, "separator": "",
                     "parts": [row(inner) if len(inner) != 1 else inner[0]]}
            if scripted is not None:
                group = {"kind": "scripts", "base": group, "sub": scripted.get("sub"), "sup": scripted.get("sup")}
            out.append(group)
            continue
        if char in OPENERS and scripted is None and char != "{":
            stack.append(len(out))
        out.append(item)
    return out


def parse_latex_expression(latex):
    """The formula tree of a LaTeX math expression (without dollar signs)."""
    if not isinstance(latex, str) or not latex.strip():
        raise FormulaError("empty formula")
    return Parser(latex.strip()).parse()


def to_text(node, depth=0):
    """A one-line readable rendering of a tree (used where no equation object can be shown)."""
    if depth > MAX_DEPTH:
        return ""
    kind = node.get("kind")
    go = lambda child: to_text(child, depth + 1) if child else ""  # noqa: E731
    if kind == "text":
        return node["text"]
    if kind == "row":
        return "".join(go(item) for item in node["items"])
    if kind == "scripts":
        out = go(node["base"])
        if node.get("sub"):
            out += "_" + _wrap(go(node["sub"]))
        if node.get("sup"):
            out += "^" + _wrap(go(node["sup"]))
        return out
    if kind == "frac":
        return f"({go(node['num'])})/({go(node['den'])})"
    if kind == "radical":
        return f"√({go(node['body'])})"
    if kind == "nary":
        return node["symbol"] + go(node["body"])
    if kind == "delimited":
        return node["left"] + (node["separator"] or ", ").join(go(p) for p in node["parts"]) + node["right"]
    if kind in ("accent", "bar", "brace"):
        return go(node["body"])
    if kind == "limit":
        return go(node["base"]) + " " + go(node["lower"])
    if kind == "matrix":
        return "; ".join(", ".join(go(cell) for cell in cells) for cells in node["rows"])
    if kind == "lines":
        return "; ".join(go(r) for r in node["rows"])
    return ""


def _wrap(value):
    return value if len(value) <= 1 else "(" + value + ")"
