"""ROC and precision-recall curves, and Kaplan-Meier survival curves."""

import numpy as np

from .drawing import finite_pairs, is_missing


def threshold_counts(truth, scores):
    """True and false positives at each distinct score, highest first, so tied scores share one point."""
    order = np.argsort(-scores, kind="stable")
    truth, scores = truth[order], scores[order]
    last_of_tie = np.r_[np.nonzero(np.diff(scores))[0], scores.size - 1]
    tp = np.cumsum(truth)[last_of_tie]
    fp = (last_of_tie + 1) - tp
    return tp.astype(float), fp.astype(float)


def roc_pr_curve(truth, scores):
    """(fpr, tpr, auc, recall, precision, average precision) of a 0/1 truth and its scores."""
    tp, fp = threshold_counts(truth, scores)
    positives, negatives = truth.sum(), truth.size - truth.sum()
    fpr, tpr = np.r_[0.0, fp / negatives], np.r_[0.0, tp / positives]
    auc = float(np.sum(np.diff(fpr) * (tpr[1:] + tpr[:-1]) / 2))
    recall, precision = tp / positives, tp / (tp + fp)
    average_precision = float(np.sum(np.diff(np.r_[0.0, recall]) * precision))
    return fpr, tpr, auc, recall, precision, average_precision


def _roc_series(plot):
    truth_name, score_names = plot.columns.ys[0], plot.columns.ys[1:]
    truth = plot.numbers(truth_name).to_numpy()
    present = truth[np.isfinite(truth)]
    if present.size and not np.isin(present, (0, 1)).all():
        raise ValueError(f"roc_pr needs a truth column of 0 and 1; {truth_name!r} holds other values.")
    group = plot.columns.group
    if group:
        labels = plot.df[group].tolist()
        names = list(dict.fromkeys(str(g) for g in labels if not is_missing(g)))
        scores = plot.numbers(score_names[0]).to_numpy()
        for name in names:
            keep = np.array([not is_missing(g) and str(g) == name for g in labels])
            yield (name, *finite_pairs(truth[keep], scores[keep]))
        return
    for name in score_names:
        yield (name, *finite_pairs(truth, plot.numbers(name).to_numpy()))


def draw_roc_pr(plot):
    roc, pr = plot.fig.subplots(1, 2)
    drawn = 0
    for name, truth, scores in _roc_series(plot):
        if truth.size < 2 or truth.min() == truth.max():
            continue
        fpr, tpr, auc, recall, precision, ap = roc_pr_curve(truth, scores)
        color = plot.color(drawn)
        roc.plot(fpr, tpr, color=color, linewidth=1.4, label=f"{name} (AUC={auc:.3f})")
        pr.step(np.r_[0.0, recall], np.r_[precision[0], precision], where="post", color=color, linewidth=1.4,
                label=f"{name} (AP={ap:.3f})")
        drawn += 1
    if not drawn:
        raise ValueError(f"roc_pr needs both classes (0 and 1) in {plot.columns.ys[0]!r} for at least one score.")
    roc.plot([0, 1], [0, 1], color="#777777", linestyle="--", linewidth=0.8)
    for ax, title, x_label, y_label in ((roc, "(a) ROC Curve", "False positive rate", "True positive rate"),
                                        (pr, "(b) Precision-Recall Curve", "Recall", "Precision")):
        ax.set_title(title, fontsize=plot.base_pt + 1, fontweight="bold")
        ax.set_xlim(-0.02, 1.02)
        ax.set_ylim(-0.02, 1.05)
        ax.set_xlabel(x_label)
        ax.set_ylabel(y_label)
        ax.legend(frameon=False, loc="lower right" if ax is roc else "lower left")
    plot.title()


def kaplan_meier(times, events):
    """Event times with survival after each, the Greenwood standard error, and the censored times with their
    survival."""
    order = np.argsort(times, kind="stable")
    times, events = times[order], events[order]
    steps, survival, errors, censored = [0.0], [1.0], [0.0], []
    current, greenwood = 1.0, 0.0
    for t in np.unique(times):
        at_risk = np.sum(times >= t)
        deaths = np.sum((times == t) & (events > 0))
        if deaths:
            current *= 1 - deaths / at_risk
            greenwood += deaths / (at_risk * (at_risk - deaths)) if at_risk > deaths else np.inf
            steps.append(float(t))
            survival.append(current)
            errors.append(current * np.sqrt(greenwood) if np.isfinite(greenwood) else 0.0)
        if np.any((times == t) & (events <= 0)):
            censored.append((float(t), current))
    return np.array(steps), np.array(survival), np.array(errors), censored


def draw_kaplan_meier(plot):
    x, event, group = plot.columns.x, plot.columns.ys[0], plot.columns.group
    times, events = plot.numbers(x).to_numpy(), plot.numbers(event).to_numpy()
    labels = plot.df[group].tolist() if group else ["Cohort"] * len(times)
    ax = plot.main_axes()
    for i, name in enumerate(dict.fromkeys(str(g) for g in labels if not is_missing(g))):
        keep = np.array([not is_missing(g) and str(g) == name for g in labels])
        t, e = finite_pairs(times[keep], events[keep])
        if not t.size:
            continue
        steps, survival, errors, censored = kaplan_meier(t, e)
        end = max(float(t.max()), float(steps[-1]))
        xs, ys = np.r_[steps, end], np.r_[survival, survival[-1]]
        band = np.r_[errors, errors[-1]] * 1.96
        color = plot.color(i)
        ax.fill_between(xs, np.clip(ys - band, 0, 1), np.clip(ys + band, 0, 1), step="post", color=color,
                        alpha=0.15, linewidth=0)
        ax.step(xs, ys, where="post", color=color, linewidth=1.4, label=f"{name} (n={t.size})")
        if censored:
            ax.scatter([c[0] for c in censored], [c[1] for c in censored], marker="+", s=30, color=color,
                       linewidths=0.9, zorder=3)
    ax.set_ylim(-0.03, 1.05)
    ax.set_xlabel(plot.settings["xLabel"] or "Time")
    ax.set_ylabel(plot.settings["yLabel"] or "Survival probability")
    plot.title(ax)
    ax.legend(frameon=False, loc="lower left")
