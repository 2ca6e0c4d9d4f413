"""The figure program of the page's Python worker: statistics, the built-in plot kinds, the layout check, the figure
files and the reproducible script. It runs unchanged in the page's Python runtime and in a desktop Python."""

from . import style  # noqa: F401  (selects the file-only drawing back end before anything draws)
from .worker import run_job

__all__ = ["run_job"]
