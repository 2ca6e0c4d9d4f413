"""The command line of a reproducible figure script: reads the dataset, redraws the figure, writes PNG, SVG and PDF
and prints the result as JSON. `SETTINGS` and `CUSTOM_CODE` are the values the script was written with."""

import argparse
import json
import os
import sys

from matplotlib import pyplot as plt

from .export import save_figure_files
from .loader import _nerith_load_dataframe
from .program import _nerith_analyze, custom_namespace, custom_result, run_custom_code

SCRIPT_DESCRIPTION = "Reproduce the Velmora Zelmar figure and statistics."


def dataset_format(path, default):
    extension = os.path.splitext(path)[1].lower()
    return {".tsv": "tsv", ".json": "json", ".xlsx": "xlsx", ".csv": "csv"}.get(extension, default or "csv")


def read_dataset(path, data_format):
    if not path:
        return _nerith_load_dataframe(data_format)
    if data_format == "xlsx":
        with open(path, "rb") as handle:
            return _nerith_load_dataframe("xlsx", binary_data=handle.read())
    with open(path, encoding="utf-8") as handle:
        return _nerith_load_dataframe(data_format, text_data=handle.read())


def default_paths(settings, script_path):
    project = os.path.dirname(os.path.dirname(os.path.abspath(script_path)))
    data_path = settings.get("dataPath") or ""
    dataset = os.path.join(project, data_path) if data_path else None
    stem = settings.get("outputStem") or "scientific_figure"
    in_project = data_path or settings.get("custom")
    return dataset, os.path.join(project, "figures", stem) if in_project else stem


def reproduce(settings, custom_code, script_path, argv=None):
    parser = argparse.ArgumentParser(description=SCRIPT_DESCRIPTION)
    parser.add_argument("dataset", nargs="?", help="the dataset (default: the one the figure was made from)")
    parser.add_argument("--output", help="path prefix of the figure files, without extension")
    args = parser.parse_args(argv)
    dataset, prefix = default_paths(settings, script_path)
    dataset = args.dataset or dataset
    data_format = dataset_format(dataset, settings.get("format")) if dataset else settings.get("format")
    df = read_dataset(dataset, data_format)
    if custom_code is None:
        if df.empty:
            raise SystemExit("A dataset is required for a built-in plot.")
        result, fig = _nerith_analyze(df, settings)
    else:
        namespace = custom_namespace(df, settings.get("theme") or {}, settings.get("columnWidthMm"))
        fig = run_custom_code(custom_code, namespace)
        result = custom_result(df, fig)
    result["savedFigures"] = save_figure_files(fig, args.output or prefix) if fig is not None else []
    plt.close("all")
    json.dump(result, sys.stdout, ensure_ascii=False, indent=2)
    sys.stdout.write("\n")
    return 0
