"""Column typing, descriptive statistics and the choice of X, Y and group columns for each plot kind."""

import math

import numpy as np
import pandas as pd

NUMERIC_X_KINDS = ("scatter_reg", "volcano", "kaplan_meier", "contour")
CATEGORY_X_KINDS = ("line_err", "bar", "bar_stacked", "area", "dual_axis", "pie_donut", "violin_box", "raincloud",
                    "forest", "radar")
DEFAULT_Y_COUNT = {"scatter_reg": 1, "pie_donut": 1, "kaplan_meier": 1, "volcano": 1, "dual_axis": 2, "roc_pr": 2,
                   "bland_altman": 2, "contour": 2, "radar": 8}


def to_numbers(series):
    """The column as floats, with booleans, text that does not parse and infinities as missing."""
    if pd.api.types.is_bool_dtype(series):
        return pd.Series(np.nan, index=series.index, dtype=float)
    values = series.map(lambda v: np.nan if isinstance(v, (bool, np.bool_)) else v)
    numbers = pd.to_numeric(values, errors="coerce").astype(float)
    return numbers.where(np.isfinite(numbers))


def is_numeric_column(series, requested_y):
    numbers = to_numbers(series)
    if numbers.notna().sum() == 0 or pd.api.types.is_bool_dtype(series):
        return False
    if requested_y or pd.api.types.is_numeric_dtype(series):
        return True
    present = series.notna().sum()
    return present > 0 and numbers.notna().sum() / present >= 0.6


def prepare_table(df):
    df = df.copy()
    df.columns = [str(c).strip() for c in df.columns]
    if df.shape[0] == 0 or df.shape[1] == 0:
        raise ValueError("The dataset contains no observations.")
    if len(set(df.columns)) != len(df.columns):
        raise ValueError("Column names must be unique after trimming whitespace.")
    return df


def column_types(df, y_columns):
    return {name: is_numeric_column(df[name], name in y_columns) for name in df.columns}


def _rounded(value):
    return None if value is None or not math.isfinite(value) else round(float(value), 4)


def describe_column(name, numbers):
    values = numbers.dropna()
    q25, q75 = float(values.quantile(0.25)), float(values.quantile(0.75))
    return {
        "column": name,
        "n": int(values.size),
        "missing": int(numbers.size - values.size),
        "mean": _rounded(float(values.mean())),
        "std": _rounded(float(values.std(ddof=1))) if values.size > 1 else None,
        "median": _rounded(float(values.median())),
        "iqr": _rounded(q75 - q25),
        "q25": _rounded(q25),
        "q75": _rounded(q75),
        "min": _rounded(float(values.min())),
        "max": _rounded(float(values.max())),
    }


def describe_table(df, numeric):
    columns = [{
        "name": name,
        "dtype": str(df[name].dtype),
        "isNumeric": bool(numeric[name]),
        "nonNullCount": int(df[name].notna().sum()),
        "missingCount": int(df[name].isna().sum()),
    } for name in df.columns]
    stats = [describe_column(name, to_numbers(df[name])) for name in df.columns if numeric[name]]
    return columns, stats


class Columns:
    """The columns one plot draws: X (may be empty), the Y columns and the group column (may be empty); a matrix
    plot reads its Y columns as the columns of a count or flow matrix."""

    def __init__(self, x, ys, group, x_numeric=False, matrix=False):
        self.x, self.ys, self.group, self.x_numeric, self.matrix = x, list(ys), group, x_numeric, matrix


def _check_known(df, names):
    for name in names:
        if name and name not in df.columns:
            raise ValueError(f"Unknown column {name!r}. Available columns: {', '.join(map(str, df.columns))}")


def choose_columns(df, kind, settings, numeric):
    x, ys, group = settings["xColumn"], list(settings["yColumns"]), settings["groupColumn"]
    _check_known(df, [x, group] + ys)
    if group and kind not in ("line_err", "bar", "scatter_reg", "area", "roc_pr", "kaplan_meier", "volcano"):
        raise ValueError(f"group_column is unavailable for {kind}; use x_column for grouping.")
    texts = [c for c in df.columns if not numeric[c] and c != group]
    numbers = [c for c in df.columns if numeric[c]]
    special = _SPECIAL_CHOICE.get(kind)
    if special:
        return special(df, x, ys, group, texts, numbers)
    x = x or _default_x(kind, ys, group, texts, numbers)
    if kind == "heatmap":
        return _heatmap_columns(x, ys, numbers, numeric)
    if not ys:
        ys = _default_ys(kind, x, group, numbers)
    columns = Columns(x, ys, group)
    _check_minimums(kind, columns, numeric)
    _check_distinct(df, columns, numeric)
    columns.x_numeric = x_is_numeric(df, kind, x, numeric)
    return columns


def _default_x(kind, ys, group, texts, numbers):
    if kind in NUMERIC_X_KINDS:
        return next((c for c in numbers if c != group and c not in ys), "")
    if kind not in CATEGORY_X_KINDS:
        return ""
    text = next((c for c in texts if c not in ys), "")
    if text or kind in ("forest", "radar"):
        return text
    for candidate in [c for c in numbers if c != group and c not in ys]:
        if ys or any(c != candidate and c != group for c in numbers):
            return candidate
    return ""


def _default_ys(kind, x, group, numbers):
    count = DEFAULT_Y_COUNT.get(kind, 3)
    free = [c for c in numbers if c not in (x, group)]
    return free[:count]


def _heatmap_columns(x, ys, numbers, numeric):
    chosen = ([x] if x else []) + ys if len(ys) > 1 else list(numbers)
    chosen = [c for c in dict.fromkeys(chosen) if numeric.get(c)]
    if len(chosen) < 2:
        raise ValueError("heatmap needs at least two numeric columns.")
    return Columns("", chosen, "")


MINIMUM_MESSAGES = {
    "dual_axis": (2, "dual_axis needs two numeric Y columns (left and right axis)."),
    "radar": (3, "radar needs at least three numeric Y columns as its axes."),
    "bland_altman": (2, "bland_altman needs two numeric measurement columns (method_a, method_b)."),
    "roc_pr": (2, "roc_pr needs a truth column and at least one score column (y_true, y_score)."),
}


def _check_minimums(kind, columns, numeric):
    x, ys = columns.x, columns.ys
    if kind in ("bland_altman", "roc_pr") and len(ys) == 1 and x and numeric.get(x):
        columns.x, columns.ys = "", [x, ys[0]]
        ys = columns.ys
    if kind in MINIMUM_MESSAGES and len(ys) < MINIMUM_MESSAGES[kind][0]:
        raise ValueError(MINIMUM_MESSAGES[kind][1])
    if kind == "volcano" and not (x and numeric.get(x) and ys):
        raise ValueError("volcano needs a numeric X (log2 fold change) and a Y column (p-value).")
    if kind == "kaplan_meier" and not (x and numeric.get(x) and ys):
        raise ValueError("kaplan_meier needs a numeric X (time) and a Y column (event 0/1).")
    if kind == "contour" and not (x and numeric.get(x) and 1 <= len(ys) <= 2):
        raise ValueError("contour needs a numeric X and one or two Y columns.")
    if kind == "scatter_reg" and not (x and numeric.get(x) and len(ys) == 1):
        raise ValueError("scatter_reg needs a numeric X and exactly one Y column.")
    if kind == "forest" and not (x and len(ys) in (2, 3)):
        raise ValueError("forest needs a study column as X and either (effect, ci_low, ci_high) or (effect, se).")
    if not ys:
        raise ValueError(f"{kind} needs at least one numeric Y column.")


def _check_distinct(df, columns, numeric):
    if len(set(columns.ys)) != len(columns.ys):
        raise ValueError("Y columns must be distinct.")
    for col in columns.ys:
        if col in (columns.x, columns.group):
            raise ValueError(f"Y column {col!r} must differ from x_column and group_column.")
        if not numeric.get(col):
            raise ValueError(f"Y column {col!r} has no usable numeric measure.")
    if columns.group and columns.group == columns.x:
        raise ValueError("group_column and x_column must differ.")


def x_is_numeric(df, kind, x, numeric):
    if not x:
        return True
    series = df[x]
    if pd.api.types.is_numeric_dtype(series) and not pd.api.types.is_bool_dtype(series):
        if to_numbers(series).notna().sum() == 0:
            raise ValueError(f"X column {x!r} has no usable numeric values.")
        return True
    if numeric.get(x) and kind in NUMERIC_X_KINDS:
        return True
    present = series.dropna()
    return present.size > 0 and to_numbers(present).notna().all()


def _confusion_columns(df, x, ys, group, texts, numbers):
    if x and ys:
        return Columns(x, ys[:1], "")
    if len(texts) >= 2:
        return Columns(texts[0], [texts[1]], "")
    if numbers:
        return Columns(texts[0] if texts else "", list(numbers), "", matrix=True)
    raise ValueError("confusion_matrix needs either (x_column=y_true, y_columns=[y_pred]) or a numeric matrix.")


def _set_columns(limit, kind):
    def choose(df, x, ys, group, texts, numbers):
        chosen = ys if len(ys) >= 2 else [c for c in numbers if c != x][:limit]
        if len(chosen) < 2:
            raise ValueError(f"{kind} needs at least two membership columns (value > 0 means a member).")
        return Columns(x, chosen[:3] if kind == "venn" else chosen[:6], "")
    return choose


def _chord_columns(df, x, ys, group, texts, numbers):
    if x and len(ys) >= 2:
        return Columns(x, ys[:2], "")
    if len(texts) >= 2 and numbers:
        return Columns(texts[0], [texts[1], numbers[0]], "")
    if len(numbers) >= 2:
        return Columns(texts[0] if texts else "", numbers[:10], "", matrix=True)
    raise ValueError("chord needs either (source, target, weight) columns or a square numeric flow matrix.")


_SPECIAL_CHOICE = {
    "confusion_matrix": _confusion_columns,
    "upset": _set_columns(6, "upset"),
    "venn": _set_columns(3, "venn"),
    "chord": _chord_columns,
}
