"""The six inferential tests a request may plan, run with scipy on the plot's columns."""

import math

import numpy as np
from scipy import stats

from .analysis import to_numbers
from .settings import TEST_NAMES, UNTESTED_KINDS

GROUP_TESTS = {"welch_t": 2, "mann_whitney": 2, "anova": 3, "kruskal_wallis": 3}


def run_tests(df, kind, columns, requested):
    if kind in UNTESTED_KINDS:
        return []
    ys = [c for c in columns.ys if c != columns.x]
    results = []
    for name in dict.fromkeys(requested):
        if name not in TEST_NAMES:
            raise ValueError(f"Unknown inferential test: {name!r}.")
        if not ys:
            raise ValueError(f"{TEST_NAMES[name]} needs a numeric Y column.")
        run = _correlation if name in ("pearson", "spearman") else _group_test
        results.append(run(df, name, columns, ys))
    return results


def _result(name, comparison, statistic, p_value, effect=None):
    label = TEST_NAMES[name]
    if not (math.isfinite(statistic) and math.isfinite(p_value)):
        raise ValueError(f"{label} is undefined for these observations.")
    summary = f"statistic = {statistic:.4g}, p = {p_value:.4g}"
    row = {"testName": label, "comparison": comparison, "statistic": round(float(statistic), 4),
           "pValue": float(p_value), "significant": bool(p_value < 0.05), "summary": summary}
    if effect is not None and math.isfinite(effect):
        row["summary"] += f", Cohen's d = {effect:.4g}"
        row["effectSize"] = round(float(effect), 4)
    return row


def _correlation(df, name, columns, ys):
    y = ys[0]
    if columns.x and columns.x_numeric and columns.x != y:
        other = columns.x
    elif len(ys) > 1:
        other = ys[1]
    else:
        raise ValueError(f"{TEST_NAMES[name]} needs a numeric X column or a second Y column.")
    pairs = np.column_stack([to_numbers(df[other]).to_numpy(), to_numbers(df[y]).to_numpy()])
    pairs = pairs[~np.isnan(pairs).any(axis=1)]
    if len(pairs) < 3 or np.ptp(pairs[:, 0]) == 0 or np.ptp(pairs[:, 1]) == 0:
        raise ValueError(f"{TEST_NAMES[name]} requires at least three complete pairs with variation in both columns.")
    test = stats.pearsonr if name == "pearson" else stats.spearmanr
    statistic, p_value = test(pairs[:, 0], pairs[:, 1])
    return _result(name, f"{other} vs {y} (n={len(pairs)})", float(statistic), float(p_value))


def observations_by_group(df, x, y):
    """Observations of Y per X value, in the order the X values first appear."""
    numbers = to_numbers(df[y])
    groups = {}
    for key, value in zip(df[x], numbers):
        if key is None or (isinstance(key, float) and math.isnan(key)) or math.isnan(value):
            continue
        groups.setdefault(str(key), []).append(float(value))
    return groups


def _group_test(df, name, columns, ys):
    label = TEST_NAMES[name]
    if columns.group:
        raise ValueError(f"{label} uses x_column as the grouping factor; leave group_column empty.")
    if not columns.x:
        raise ValueError(f"{label} needs x_column to define the groups.")
    y = ys[0]
    groups = observations_by_group(df, columns.x, y)
    needed = GROUP_TESTS[name]
    if needed == 2 and len(groups) != 2:
        raise ValueError(f"{label} requires exactly two groups in {columns.x!r}.")
    if needed == 3 and len(groups) < 3:
        raise ValueError(f"{label} requires at least three groups in {columns.x!r}.")
    if any(len(values) < 2 for values in groups.values()):
        raise ValueError(f"{label} requires at least two observations in every group of {columns.x!r}.")
    samples = [np.asarray(v) for v in groups.values()]
    comparison = f"{y}: " + ", ".join(f"{key} (n={len(v)})" for key, v in groups.items())
    if name == "welch_t":
        statistic, p_value = stats.ttest_ind(samples[0], samples[1], equal_var=False)
        return _result(name, comparison, float(statistic), float(p_value), cohens_d(*samples))
    if name == "mann_whitney":
        statistic, p_value = stats.mannwhitneyu(samples[0], samples[1], alternative="two-sided")
    elif name == "anova":
        statistic, p_value = stats.f_oneway(*samples)
    else:
        statistic, p_value = stats.kruskal(*samples)
    return _result(name, comparison, float(statistic), float(p_value))


def cohens_d(a, b):
    pooled = ((a.size - 1) * a.var(ddof=1) + (b.size - 1) * b.var(ddof=1)) / (a.size + b.size - 2)
    return float((a.mean() - b.mean()) / math.sqrt(pooled)) if pooled > 0 else float("nan")
