"""Reading SVG: path data, colours, lengths and transforms, each against a table."""

import math
import unittest

from svg_to_pptx import svgmodel as sm


class PathData(unittest.TestCase):
    def test_commands_become_absolute_segments(self):
        cases = [
            ("M10 10 h20 v10 l-5 5 z", [("M", [(10, 10)]), ("L", [(30, 10)]), ("L", [(30, 20)]), ("L", [(25, 25)]),
                                         ("Z", [])]),
            ("M0 0 10 0 10 10", [("M", [(0, 0)]), ("L", [(10, 0)]), ("L", [(10, 10)])]),
            ("m1 1 2 2", [("M", [(1, 1)]), ("L", [(3, 3)])]),
            ("M0,0C1,1,2,2,3,3S5,5,6,6", [("M", [(0, 0)]), ("C", [(1, 1), (2, 2), (3, 3)]),
                                          ("C", [(4, 4), (5, 5), (6, 6)])]),
            ("M0 0Q1 1 2 2T4 4", [("M", [(0, 0)]), ("Q", [(1, 1), (2, 2)]), ("Q", [(3, 3), (4, 4)])]),
            ("M0 0L1-1.5.5.5", [("M", [(0, 0)]), ("L", [(1, -1.5)]), ("L", [(0.5, 0.5)])]),
            ("M0 0 z m2 2 l1 0", [("M", [(0, 0)]), ("Z", []), ("M", [(2, 2)]), ("L", [(3, 2)])]),
        ]
        for d, expected in cases:
            with self.subTest(d=d):
                got = [(kind, [(round(x, 6), round(y, 6)) for x, y in points]) for kind, points in sm.parse_path(d)]
                self.assertEqual(got, expected)

    def test_arcs_become_curves_that_end_where_the_arc_ends(self):
        for d in ("M0 0 A10 10 0 0 1 20 0", "M0 0a10 10 0 0120 0", "M0 0 A5 5 0 1 0 10 0"):
            with self.subTest(d=d):
                segments = sm.parse_path(d)
                self.assertTrue(all(kind == "C" for kind, _ in segments[1:]))
                self.assertEqual(tuple(round(v, 6) for v in segments[-1][1][-1]), (20.0, 0.0) if "20" in d else (10.0, 0.0))
        half = sm.parse_path("M0 0 A10 10 0 0 1 20 0")
        top = min(point[1] for _, points in half for point in points)
        self.assertLess(top, -9)

    def test_broken_data_is_refused(self):
        for d in ("L0 0", "M0", "M0 0 C1 1 2 2"):
            with self.subTest(d=d):
                with self.assertRaises(ValueError):
                    sm.parse_path(d)


class Values(unittest.TestCase):
    def test_colours(self):
        cases = [("#abc", ("AABBCC", 1.0)), ("#16324F", ("16324F", 1.0)), ("#16324f80", ("16324F", 128 / 255)),
                 ("rgb(255, 0, 10)", ("FF000A", 1.0)), ("rgba(0,0,0,.25)", ("000000", 0.25)),
                 ("rgb(100%, 0%, 50%)", ("FF0080", 1.0)), ("navy", ("000080", 1.0)), ("none", None),
                 ("transparent", None), ("#12", None), ("currentColor", ("123456", 1.0))]
        for text, expected in cases:
            with self.subTest(text=text):
                got = sm.colour(text, "123456")
                self.assertEqual(got if got is None else (got[0], round(got[1], 6)),
                                 expected if expected is None else (expected[0], round(expected[1], 6)))

    def test_lengths(self):
        cases = [("12", 12), ("12px", 12), ("9pt", 12), ("1in", 96), ("2em", 32), ("50%", 640), ("x", 7)]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertAlmostEqual(sm.length(text, 7, em=16, percent_of=1280), expected)

    def test_transforms(self):
        matrix = sm.parse_transform("translate(10 20) rotate(90) scale(2)")
        self.assertEqual(tuple(round(v, 6) for v in sm.apply(matrix, 1, 0)), (10.0, 22.0))
        around = sm.parse_transform("rotate(180 50 50)")
        self.assertEqual(tuple(round(v, 6) for v in sm.apply(around, 0, 0)), (100.0, 100.0))
        sx, sy, rotation, similar = sm.decompose(sm.parse_transform("rotate(30) scale(3)"))
        self.assertEqual((round(sx, 6), round(sy, 6), round(rotation, 6), similar), (3.0, 3.0, 30.0, True))
        self.assertFalse(sm.decompose(sm.parse_transform("skewX(20)"))[3])
        self.assertFalse(sm.decompose(sm.parse_transform("scale(-1 1)"))[3])
        self.assertTrue(math.isclose(sm.decompose(sm.parse_transform("matrix(0 1 -1 0 5 5)"))[2], 90.0))


if __name__ == "__main__":
    unittest.main()
