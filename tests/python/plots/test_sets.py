"""The counts behind the set and flow kinds: upset intersections, venn regions and chord arcs."""

import math
import unittest

import numpy as np

from orvanta_plots.kinds_sets import chord_layout, upset_combinations, venn_regions

from .fixtures import sets_table


class SetCountsTest(unittest.TestCase):
    def setUp(self):
        table = sets_table()
        self.rows = [tuple(bool(v) for v in row) for row in table.to_numpy() > 0]
        self.table = table

    def test_upset_counts_each_exact_combination(self):
        combos = upset_combinations(self.rows)
        counts = self.table.value_counts()
        for combo, count in combos:
            self.assertEqual(count, counts[tuple(int(v) for v in combo)])
        self.assertNotIn((False, False, False), [c for c, _ in combos])
        ranked = [(-n, -sum(c)) for c, n in combos]
        self.assertEqual(ranked, sorted(ranked))

    def test_venn_regions_add_up_to_the_union(self):
        regions = venn_regions(self.rows, 3)
        self.assertEqual(sum(regions.values()), int((self.table.sum(axis=1) > 0).sum()))
        self.assertEqual(regions[(1, 1, 1)], int((self.table.sum(axis=1) == 3).sum()))
        a_only = (self.table.in_A == 1) & (self.table.in_B == 0) & (self.table.in_C == 0)
        self.assertEqual(regions[(1, 0, 0)], int(a_only.sum()))


class ChordLayoutTest(unittest.TestCase):
    def test_arcs_follow_total_flow_with_fixed_gaps(self):
        matrix = np.array([[0, 4, 2], [1, 5, 0], [0, 0, 0]], dtype=float)  # self-flow and a silent node
        flow, spans, scale = chord_layout(matrix)
        self.assertEqual(sorted(spans), [0, 1, 2])
        lengths = {i: start - end for i, (start, end) in spans.items()}
        totals = {0: 4 + 2 + 1, 1: 4 + 1, 2: 2}
        for i, total in totals.items():
            self.assertAlmostEqual(lengths[i], total * scale)
        self.assertAlmostEqual(sum(lengths.values()) + 0.045 * 3, 2 * math.pi)
        self.assertEqual(flow[1, 1], 0)


if __name__ == "__main__":
    unittest.main()
