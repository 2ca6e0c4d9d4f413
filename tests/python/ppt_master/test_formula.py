"""LaTeX to formula trees and to Office Math, against a table of inputs."""

import unittest

from lxml import etree

from svg_to_pptx.native_objects.formula_compiler import (compile_latex_to_block_omml,
                                                         compile_latex_to_inline_omml)
from svg_to_pptx.native_objects.formula_parser import FormulaError, parse_latex_expression, to_text
from svg_to_pptx.native_objects.omml_reader import omml_to_latex

M = "{http://schemas.openxmlformats.org/officeDocument/2006/math}"


def omml(latex):
    return etree.fromstring(compile_latex_to_inline_omml(latex))


def structure(element):
    """The math elements of an equation in document order, without namespaces and properties."""
    skip = {"rPr", "t", "r", "e", "naryPr", "dPr", "fPr", "radPr", "accPr", "barPr", "mPr", "mcs", "mc", "mcPr",
            "count", "mcJc", "chr", "limLoc", "subHide", "supHide", "begChr", "endChr", "sepChr", "degHide", "type",
            "sty", "pos", "groupChrPr", "vertJc", "scr"}
    return [el.tag[len(M):] for el in element.iter() if el.tag.startswith(M) and el.tag[len(M):] not in skip][1:]


class FormulaTable(unittest.TestCase):
    CASES = [
        # LaTeX, readable text, math elements in order
        (r"E = mc^2", "E=mc^2", ["sSup", "sup"]),
        (r"\frac{a+b}{2}", "(a+b)/(2)", ["f", "num", "den"]),
        (r"\sum_{i=1}^{n} x_i", "∑x_i", ["nary", "sub", "sup", "sSub", "sub"]),
        (r"\int_0^1 f(x)\,dx", "∫f(x) dx", ["nary", "sub", "sup", "d"]),
        (r"\sqrt[3]{x}", "√(x)", ["rad", "deg"]),
        (r"\sqrt{x^2+1}", "√(x^2+1)", ["rad", "deg", "sSup", "sup"]),
        (r"\left( \frac{1}{2} \right)", "((1)/(2))", ["d", "f", "num", "den"]),
        (r"(y_i - \hat{y}_i)^2", "(y_i-y_i)^2", ["sSup", "d", "sSub", "sub", "sSub", "acc", "sub", "sup"]),
        (r"\begin{pmatrix} a & b \\ c & d \end{pmatrix}", "(a, b; c, d)", ["d", "m", "mr", "mr"]),
        (r"f(x) = \begin{cases} 1 & x > 0 \\ 0 & x \le 0 \end{cases}", "f(x)={1, x>0; 0, x≤0",
         ["d", "d", "m", "mr", "mr"]),
        (r"\lim_{x \to 0} \frac{\sin x}{x}", "lim x→0(sinx)/(x)", ["limLow", "lim", "f", "num", "den"]),
        (r"\mathbf{W} x + b", "Wx+b", []),
        (r"\alpha_{t+1} = \alpha_t - \eta \nabla L", "α_(t+1)=α_t-η∇L", ["sSub", "sub", "sSub", "sub"]),
        (r"\overline{AB} \perp \underbrace{x+y}_{n}", "AB⊥x+y", ["bar", "limLow", "groupChr", "lim"]),
        (r"\binom{n}{k}", "((n)/(k))", ["d", "f", "num", "den"]),
        (r"\text{loss}(\theta)", "loss(θ)", ["d"]),
        (r"x^{23}", "x^(23)", ["sSup", "sup"]),
        (r"P(A \mid B) \propto P(B \mid A)\,P(A)", "P(A∣B)∝P(B∣A) P(A)", ["d", "d", "d"]),
    ]

    def test_trees_and_equations(self):
        for latex, readable, elements in self.CASES:
            with self.subTest(latex=latex):
                self.assertEqual(to_text(parse_latex_expression(latex)), readable)
                self.assertEqual(structure(omml(latex)), elements)

    def test_equations_read_back_as_latex_that_makes_the_same_equation(self):
        for latex, _, _ in self.CASES:
            with self.subTest(latex=latex):
                equation = omml(latex)
                self.assertEqual(structure(omml(omml_to_latex(equation))), structure(equation))

    def test_equations_of_other_writers_read_back(self):
        math = 'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"'
        cases = [
            (f'<m:oMath {math}><m:d><m:dPr><m:begChr m:val="|"/><m:endChr m:val="|"/></m:dPr><m:e><m:r><m:t>f</m:t>'
             '</m:r><m:r><m:t>−</m:t></m:r><m:r><m:t>g</m:t></m:r></m:e></m:d></m:oMath>', "|f-g|"),
            (f'<m:oMathPara {math}><m:oMath><m:r><m:t>a</m:t></m:r></m:oMath><m:oMath><m:r><m:t>b</m:t></m:r>'
             '</m:oMath></m:oMathPara>', None),
            (f'<m:oMath {math}><m:sSub><m:e><m:r><m:t>min</m:t></m:r></m:e><m:sub><m:r><m:t>M</m:t></m:r></m:sub>'
             '</m:sSub><m:r><m:t>∖</m:t></m:r></m:oMath>', "min_M∖"),
        ]
        for xml, readable in cases:
            with self.subTest(xml=xml):
                latex = omml_to_latex(etree.fromstring(xml))
                tree = parse_latex_expression(latex)
                if readable:
                    self.assertEqual(to_text(tree), readable)
        deep = f'<m:oMath {math}>' + "<m:f><m:num>" * 70 + "<m:r><m:t>x</m:t></m:r>" + "</m:num></m:f>" * 70
        with self.assertRaises(ValueError):
            omml_to_latex(etree.fromstring(deep + "</m:oMath>"))

    def test_text_runs_are_upright_for_names_and_italic_for_letters(self):
        equation = compile_latex_to_inline_omml(r"\sin x + \mathrm{d}y")
        self.assertIn('<m:sty m:val="p"/></m:rPr><a:rPr lang="en-US" i="0"><a:latin typeface="Cambria Math"/></a:rPr>'
                      "<m:t>sin</m:t>", equation)
        self.assertIn("<m:t>x</m:t>", equation)

    def test_run_style_carries_size_colour_and_language(self):
        equation = compile_latex_to_inline_omml("x", size=2400, colour="16324F", language="zh-CN")
        self.assertIn('<a:rPr lang="zh-CN" sz="2400"><a:solidFill><a:srgbClr val="16324F"/>', equation)

    def test_block_equation_is_justified(self):
        block = etree.fromstring(compile_latex_to_block_omml("a=b", align="left"))
        self.assertEqual(block.tag, M + "oMathPara")
        self.assertEqual(block.find(f"{M}oMathParaPr/{M}jc").get(M + "val"), "left")
        self.assertEqual(len(block.findall(M + "oMath")), 1)

    def test_what_is_not_a_formula_is_refused(self):
        for latex in ["", "   ", r"\Users", r"x^", r"{x", r"x}", r"\frac{a}", r"a_1_2", r"\begin{tabular}{c} x \end{tabular}",
                      r"\left( x", r"\right)", r"^2", r"\begin{matrix} a \end{pmatrix}"]:
            with self.subTest(latex=latex):
                with self.assertRaises(FormulaError):
                    compile_latex_to_inline_omml(latex)

    def test_nesting_is_bounded(self):
        deep = "{" * 70 + "x" + "}" * 70
        with self.assertRaises(FormulaError):
            parse_latex_expression(deep)
        self.assertEqual(to_text(parse_latex_expression("{" * 20 + "x" + "}" * 20)), "x")
        fractions = r"\frac{1}{" * 70 + "x" + "}" * 70
        with self.assertRaises(FormulaError):
            compile_latex_to_inline_omml(fractions)

    def test_text_and_special_characters_are_escaped(self):
        equation = compile_latex_to_inline_omml(r"a < b \text{ & more}")
        root = etree.fromstring(equation)
        texts = [t.text for t in root.iter(M + "t")]
        self.assertIn("<", texts)
        self.assertIn(" & more", texts)


if __name__ == "__main__":
    unittest.main()
