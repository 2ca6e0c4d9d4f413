"""Formula trees to Office Math (OMML), the equation objects of PowerPoint and Word.

`compile_latex_to_inline_omml` gives one `<m:oMath>` element for a formula inside a line of text and
`compile_latex_to_block_omml` an `<m:oMathPara>` for a formula standing on its own. Both raise
`FormulaError` (from the parser) for LaTeX they cannot carry, which also makes them a validator.
"""

from xml.sax.saxutils import escape, quoteattr

from .formula_parser import MAX_DEPTH, FormulaError, parse_latex_expression

M_NS = "http://schemas.openxmlformats.org/officeDocument/2006/math"
A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"

SCRIPT_STYLES = {"script": "script", "double": "double-struck", "fraktur": "fraktur", "sans": "sans-serif",
                 "mono": "monospace"}


class RunStyle:
    """What every run of one equation carries: size in hundredths of a point, colour, font, language."""

    def __init__(self, size=None, colour=None, font="Cambria Math", language="en-US"):
        self.size, self.colour, self.font, self.language = size, colour, font, language

    def drawing_properties(self, italic=None, bold=False):
        attributes = f" lang={quoteattr(self.language)}"
        if self.size:
            attributes += f' sz="{int(self.size)}"'
        if italic is not None:
            attributes += f' i="{1 if italic else 0}"'
        if bold:
            attributes += ' b="1"'
        fill = f'<a:solidFill><a:srgbClr val="{self.colour}"/></a:solidFill>' if self.colour else ""
        return f'<a:rPr{attributes}>{fill}<a:latin typeface={quoteattr(self.font)}/></a:rPr>'


class Compiler:
    def __init__(self, style, word=False):
        self.style = style
        self.word = word

    def run(self, value, style=None):
        if value == "":
            return ""
        math_properties = ""
        italic = None
        bold = False
        if style == "upright" or (style is None and len(value) > 1 and value.isalpha()):
            math_properties = '<m:sty m:val="p"/>'
            italic = False
        elif style == "bold":
            math_properties = '<m:sty m:val="b"/>'
            bold = True
        elif style == "italic":
            math_properties = '<m:sty m:val="i"/>'
        elif style in SCRIPT_STYLES:
            math_properties = f'<m:scr m:val="{SCRIPT_STYLES[style]}"/>'
        math_properties = f"<m:rPr>{math_properties}</m:rPr>" if math_properties else ""
        drawing = "" if self.word else self.style.drawing_properties(italic, bold)
        space = ' xml:space="preserve"' if value != value.strip() else ""
        return f"<m:r>{math_properties}{drawing}<m:t{space}>{escape(value)}</m:t></m:r>"

    def compile(self, node, depth=0):
        if depth > MAX_DEPTH:
            raise FormulaError("formula nests too deeply")
        kind = node.get("kind")
        method = getattr(self, "node_" + str(kind), None)
        if method is None:
            raise FormulaError("unknown formula node %r" % kind)
        return method(node, depth + 1)

    def element(self, tag, node, depth):
        inner = self.compile(node, depth) if node is not None else ""
        return f"<m:{tag}>{inner}</m:{tag}>"

    def node_row(self, node, depth):
        return "".join(self.compile(item, depth) for item in node["items"])

    def node_text(self, node, depth):
        return self.run(node["text"], node.get("style"))

    def node_scripts(self, node, depth):
        base = self.element("e", node["base"], depth)
        if node.get("stacked"):
            return (f'<m:limUpp>{base}<m:lim>{self.compile(node["sup"], depth)}</m:lim></m:limUpp>')
        sub, sup = node.get("sub"), node.get("sup")
        if sub is not None and sup is not None:
            return f'<m:sSubSup>{base}{self.element("sub", sub, depth)}{self.element("sup", sup, depth)}</m:sSubSup>'
        if sub is not None:
            return f'<m:sSub>{base}{self.element("sub", sub, depth)}</m:sSub>'
        return f'<m:sSup>{base}{self.element("sup", sup, depth)}</m:sSup>'

    def node_frac(self, node, depth):
        properties = "" if node.get("bar", True) else '<m:fPr><m:type m:val="noBar"/></m:fPr>'
        return f'<m:f>{properties}{self.element("num", node["num"], depth)}{self.element("den", node["den"], depth)}</m:f>'

    def node_radical(self, node, depth):
        if node.get("index") is None:
            return f'<m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/>{self.element("e", node["body"], depth)}</m:rad>'
        return f'<m:rad>{self.element("deg", node["index"], depth)}{self.element("e", node["body"], depth)}</m:rad>'

    def node_nary(self, node, depth):
        location = "subSup" if node.get("limits") == "side" else "undOvr"
        properties = f'<m:chr m:val={quoteattr(node["symbol"])}/><m:limLoc m:val="{location}"/>'
        if node.get("lower") is None:
            properties += '<m:subHide m:val="1"/>'
        if node.get("upper") is None:
            properties += '<m:supHide m:val="1"/>'
        return (f'<m:nary><m:naryPr>{properties}</m:naryPr>{self.element("sub", node.get("lower"), depth)}'
                f'{self.element("sup", node.get("upper"), depth)}{self.element("e", node["body"], depth)}</m:nary>')

    def node_delimited(self, node, depth):
        properties = f'<m:begChr m:val={quoteattr(node["left"])}/>'
        if node.get("separator"):
            properties += f'<m:sepChr m:val={quoteattr(node["separator"])}/>'
        properties += f'<m:endChr m:val={quoteattr(node["right"])}/>'
        parts = "".join(self.element("e", part, depth) for part in node["parts"])
        return f"<m:d><m:dPr>{properties}</m:dPr>{parts}</m:d>"

    def node_accent(self, node, depth):
        return f'<m:acc><m:accPr><m:chr m:val={quoteattr(node["mark"])}/></m:accPr>{self.element("e", node["body"], depth)}</m:acc>'

    def node_bar(self, node, depth):
        position = "top" if node["position"] == "top" else "bot"
        return f'<m:bar><m:barPr><m:pos m:val="{position}"/></m:barPr>{self.element("e", node["body"], depth)}</m:bar>'

    def node_brace(self, node, depth):
        top = node["position"] == "top"
        char = "⏞" if top else "⏟"
        group = (f'<m:groupChr><m:groupChrPr><m:chr m:val="{char}"/><m:pos m:val="{"top" if top else "bot"}"/>'
                 f'<m:vertJc m:val="{"bot" if top else "top"}"/></m:groupChrPr>{self.element("e", node["body"], depth)}'
                 '</m:groupChr>')
        if node.get("label") is None:
            return group
        tag = "limUpp" if top else "limLow"
        return f'<m:{tag}><m:e>{group}</m:e>{self.element("lim", node["label"], depth)}</m:{tag}>'

    def node_limit(self, node, depth):
        return f'<m:limLow>{self.element("e", node["base"], depth)}{self.element("lim", node["lower"], depth)}</m:limLow>'

    def node_matrix(self, node, depth):
        rows = node["rows"]
        columns = max((len(cells) for cells in rows), default=1)
        properties = (f'<m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val="{columns}"/><m:mcJc m:val="center"/></m:mcPr>'
                      '</m:mc></m:mcs></m:mPr>')
        body = "".join("<m:mr>" + "".join(self.element("e", cell, depth) for cell in cells)
                       + "<m:e/>" * (columns - len(cells)) + "</m:mr>" for cells in rows)
        return f"<m:m>{properties}{body}</m:m>"

    def node_lines(self, node, depth):
        return "<m:eqArr>" + "".join(self.element("e", line, depth) for line in node["rows"]) + "</m:eqArr>"


def compile_tree(tree, style=None, word=False):
    return Compiler(style or RunStyle(), word).compile(tree)


def compile_latex_to_inline_omml(latex, size=None, colour=None, font="Cambria Math", language="en-US",
                                 declare_namespace=True):
    """One `<m:oMath>` element for LaTeX; raises FormulaError when the LaTeX cannot be carried."""
    body = compile_tree(parse_latex_expression(latex), RunStyle(size, colour, font, language))
    if not body:
        raise FormulaError("empty formula")
    namespace = f' xmlns:m="{M_NS}" xmlns:a="{A_NS}"' if declare_namespace else ""
    return f"<m:oMath{namespace}>{body}</m:oMath>"


def compile_latex_to_block_omml(latex, align="center", size=None, colour=None, font="Cambria Math",
                                language="en-US", declare_namespace=True):
    """An `<m:oMathPara>` holding one equation, justified left, centred or right."""
    justification = {"left": "left", "right": "right"}.get(str(align).lower(), "center")
    inner = compile_latex_to_inline_omml(latex, size, colour, font, language, declare_namespace=False)
    namespace = f' xmlns:m="{M_NS}" xmlns:a="{A_NS}"' if declare_namespace else ""
    return (f'<m:oMathPara{namespace}><m:oMathParaPr><m:jc m:val="{justification}"/></m:oMathParaPr>'
            f"{inner}</m:oMathPara>")
