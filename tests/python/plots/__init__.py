"""Tests of the figure program that the page's Python worker runs (resources/plots)."""

import os
import sys

PROGRAM_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "resources", "plots"))
if PROGRAM_DIR not in sys.path:
    sys.path.insert(0, PROGRAM_DIR)
