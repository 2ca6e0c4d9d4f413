"""Tests of the figure program that the page's Python worker runs (resources/plots)."""

import os
import sys

# The program folder is embedded into the application as it stands, so no byte-code may be left beside it.
sys.dont_write_bytecode = True
PROGRAM_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "resources", "plots"))
if PROGRAM_DIR not in sys.path:
    sys.path.insert(0, PROGRAM_DIR)
