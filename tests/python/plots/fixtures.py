"""Seeded fixture tables for the figure program's tests, and one request per built-in plot kind."""

import io

import numpy as np
import pandas as pd


def trial_table():
    """A small three-arm trial over two sites: measures, survival, a binary outcome and paired methods."""
    rng = np.random.default_rng(7)
    rows = 36
    arm = np.repeat(["Control", "Low", "High"], rows // 3)
    shift = np.repeat([0.0, 0.8, 1.6], rows // 3)
    biomarker = rng.normal(5, 1.2, rows)
    truth = (rng.uniform(size=rows) < 0.2 + 0.25 * shift).astype(int)
    return pd.DataFrame({
        "arm": arm,
        "site": np.tile(["North", "South"], rows // 2),
        "dose": np.tile([10, 20, 40, 80], rows // 4),
        "response": np.round(2 + shift + 0.6 * biomarker + rng.normal(0, 0.7, rows), 3),
        "biomarker": np.round(biomarker, 3),
        "z": np.round(rng.normal(0, 1, rows), 3),
        "time": np.round(rng.exponential(12, rows) + 1, 2),
        "event": (rng.uniform(size=rows) < 0.7).astype(int),
        "truth": truth,
        "score_a": np.round(truth * 0.9 + rng.normal(0, 0.6, rows), 2),
        "score_b": np.round(truth * 0.4 + rng.normal(0, 0.6, rows), 1),
        "method_a": np.round(biomarker + rng.normal(0, 0.2, rows), 3),
        "method_b": np.round(biomarker + 0.15 + rng.normal(0, 0.25, rows), 3),
        "y_true": np.tile(["cat", "dog", "fox"], rows // 3),
        "y_pred": np.tile(["cat", "dog", "fox", "dog"], rows // 4),
    })


def forest_table():
    return pd.DataFrame({"study": ["Lee 2019", "Ortiz 2020", "Sato 2021", "Novak 2022", "Pooled"],
                         "HR": [0.82, 0.91, 0.70, 1.05, 0.86], "ci_low": [0.61, 0.72, 0.49, 0.81, 0.76],
                         "ci_high": [1.10, 1.15, 1.00, 1.36, 0.97]})


def volcano_table():
    rng = np.random.default_rng(11)
    count = 80
    fold = np.round(rng.normal(0, 1.4, count), 3)
    p = np.clip(10 ** (-np.abs(fold) * rng.uniform(0.5, 2.5, count)), 1e-12, 1)
    return pd.DataFrame({"gene": [f"G{i:03d}" for i in range(count)], "log2fc": fold, "pvalue": p})


def sets_table():
    rng = np.random.default_rng(3)
    count = 60
    return pd.DataFrame({name: (rng.uniform(size=count) < share).astype(int)
                         for name, share in (("in_A", 0.5), ("in_B", 0.4), ("in_C", 0.3))})


def flows_table():
    return pd.DataFrame({"source": ["Lab", "Lab", "Clinic", "Clinic", "Field", "Field"],
                         "target": ["Clinic", "Field", "Lab", "Field", "Lab", "Clinic"],
                         "weight": [12, 5, 7, 9, 3, 6]})


def csv_text(df):
    buffer = io.StringIO()
    df.to_csv(buffer, index=False)
    return buffer.getvalue()


TABLES = {"trial": trial_table, "forest": forest_table, "volcano": volcano_table, "sets": sets_table,
          "flows": flows_table}

# kind: (table, request fields)
KIND_REQUESTS = {
    "bar": ("trial", {"xColumn": "arm", "yColumns": ["response"], "groupColumn": "site", "errorBar": "ci95"}),
    "bar_stacked": ("trial", {"xColumn": "arm", "yColumns": ["response", "biomarker"]}),
    "line_err": ("trial", {"xColumn": "dose", "yColumns": ["response"], "groupColumn": "site", "errorBar": "se"}),
    "area": ("trial", {"xColumn": "dose", "yColumns": ["response"]}),
    "dual_axis": ("trial", {"xColumn": "arm", "yColumns": ["response", "biomarker"]}),
    "pie_donut": ("trial", {"xColumn": "arm", "yColumns": ["response"]}),
    "scatter_reg": ("trial", {"xColumn": "biomarker", "yColumns": ["response"]}),
    "violin_box": ("trial", {"xColumn": "arm", "yColumns": ["response"]}),
    "raincloud": ("trial", {"xColumn": "arm", "yColumns": ["response"]}),
    "heatmap": ("trial", {"yColumns": ["dose", "response", "biomarker", "z"]}),
    "confusion_matrix": ("trial", {"xColumn": "y_true", "yColumns": ["y_pred"]}),
    "roc_pr": ("trial", {"yColumns": ["truth", "score_a", "score_b"]}),
    "forest": ("forest", {"xColumn": "study", "yColumns": ["HR", "ci_low", "ci_high"]}),
    "kaplan_meier": ("trial", {"xColumn": "time", "yColumns": ["event"], "groupColumn": "site"}),
    "volcano": ("volcano", {"xColumn": "log2fc", "yColumns": ["pvalue"]}),
    "bland_altman": ("trial", {"yColumns": ["method_a", "method_b"]}),
    "radar": ("trial", {"xColumn": "arm", "yColumns": ["response", "biomarker", "z", "dose"]}),
    "contour": ("trial", {"xColumn": "dose", "yColumns": ["biomarker", "response"]}),
    "upset": ("sets", {"yColumns": ["in_A", "in_B", "in_C"]}),
    "venn": ("sets", {"yColumns": ["in_A", "in_B", "in_C"]}),
    "chord": ("flows", {"xColumn": "source", "yColumns": ["target", "weight"]}),
}


def plot_request(kind, **fields):
    table, base = KIND_REQUESTS[kind]
    request = {"id": f"job_{kind}", "type": "analyze_and_plot", "format": "csv",
               "textData": csv_text(TABLES[table]()), "plotKind": kind, "outputStem": f"fig_{kind}"}
    request.update(base)
    request.update(fields)
    return request
