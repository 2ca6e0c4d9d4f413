"""The LaTeX booktabs table of a plot: the raw columns of a small table, else a summary of every measure."""

import math

from .analysis import to_numbers

RAW_TABLE_ROWS = 30
_LATEX_SPECIALS = {"\\": r"\textbackslash{}", "&": r"\&", "%": r"\%", "$": r"\$", "#": r"\#", "_": r"\_",
                   "{": r"\{", "}": r"\}", "^": r"\textasciicircum{}", "~": r"\textasciitilde{}"}


def latex_escape(text):
    return "".join(_LATEX_SPECIALS.get(ch, ch) for ch in str(text))


def _raw_cell(value):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "--"
    if isinstance(value, float):
        return f"{value:.6g}"
    return latex_escape(value)


def _sig(value):
    return f"{value:.4g}"


def _summary_rows(df, ys):
    rows = []
    for name in ys:
        values = to_numbers(df[name]).dropna()
        if values.empty:
            continue
        sd = _sig(values.std(ddof=1)) if values.size > 1 else "--"
        q25, q75 = values.quantile(0.25), values.quantile(0.75)
        rows.append([latex_escape(name), str(values.size), f"{_sig(values.mean())} $\\pm$ {sd}",
                     f"{_sig(values.median())} [{_sig(q75 - q25)}]", _sig(values.min()), _sig(values.max())])
    return rows


def _wrap(caption, spec, headings, rows):
    lines = [r"\begin{table}[htbp]", r"\centering", f"\\caption{{{latex_escape(caption)}}}",
             f"\\begin{{tabular}}{{{spec}}}", r"\toprule",
             " & ".join(f"\\textbf{{{h}}}" for h in headings) + r" \\", r"\midrule"]
    lines += [" & ".join(row) + r" \\" for row in rows]
    lines += [r"\bottomrule", r"\end{tabular}", r"\end{table}"]
    return "\n".join(lines)


def booktabs_table(df, columns, caption):
    """Raw X, group and Y columns when X and Y are set and there are at most 30 rows; otherwise a summary."""
    if columns.x and columns.ys and len(df) <= RAW_TABLE_ROWS:
        names = [columns.x] + ([columns.group] if columns.group else []) + list(columns.ys)
        rows = [[_raw_cell(row[name]) for name in names] for _, row in df.iterrows()]
        return _wrap(caption, "l" + "r" * (len(names) - 1), [latex_escape(n) for n in names], rows)
    measures = [c for c in columns.ys if c in df.columns]
    return _wrap(caption, "lrrrrr", ["Metric", "n", r"Mean $\pm$ SD", "Median [IQR]", "Min", "Max"],
                 _summary_rows(df, measures))
