"""The slide quality check: what the converter cannot carry (blocking) and the authoring rules of the skill.

The report is one JSON object:

    {"tool": "svg_quality_checker", "target": ..., "slide_folder": ..., "mode": {...},
     "categories": {"blocking": {"count": n}, "warning": {"count": n}},
     "carrier_receipt": {"native_objects": {"formulas": n, "inline_formulas": n, "block_formulas": n,
                                             "tables": n, "charts": n, "pictures": n, "text_boxes": n}},
     "project_issues": {"deck": [{"severity": "error" | "warning", "message": ...}], "spec_lock": [...]},
     "files": [{"file": "svg_output/slide_01.svg", "errors": [...], "warnings": [...]}]}
"""

import json
import os
import re

from . import deck as deck_rules
from . import rules
from . import svgmodel as sm
from .files import write_text_atomically
from .native_objects import charts, tables
from .native_objects.formula_compiler import compile_latex_to_inline_omml
from .native_objects.formula_parser import FormulaError

MIN_FONT_PX = 12
CANVAS = (1280, 720)


class SlideReport:
    """The findings of one slide; authoring rules apply only to pages written to the skill's rules."""

    def __init__(self, file, authoring=False):
        self.file = file
        self.authoring = authoring
        self.errors = []
        self.warnings = []
        self.counts = {"inline_formulas": 0, "block_formulas": 0, "tables": 0, "charts": 0, "pictures": 0,
                       "text_boxes": 0}
        self.fonts = set()
        self.colours = set()

    def add(self, blocking, message):
        (self.errors if blocking else self.warnings).append(message)

    def advise(self, message):
        if self.authoring:
            self.warnings.append(message)


def formula_valid(latex):
    try:
        compile_latex_to_inline_omml(clean_latex(latex))
        return True
    except (FormulaError, RecursionError):
        return False


def clean_latex(latex):
    latex = (latex or "").strip()
    for opener, closer in (("$$", "$$"), ("$", "$"), ("\\[", "\\]"), ("\\(", "\\)")):
        if latex.startswith(opener) and latex.endswith(closer) and len(latex) > len(opener) + len(closer):
            return latex[len(opener):-len(closer)].strip()
    return latex


def check_native_group(element, report):
    kind = (element.get("data-pptx-replace-with") or "").strip().lower()
    findings, payload = rules.payload_findings(element)
    for finding in findings:
        report.add(finding.blocking, finding.message())
    if payload is None:
        return
    where = rules.describe(element)
    if kind == "formula":
        if not isinstance(payload.get("latex"), str) or not formula_valid(payload["latex"]):
            report.add(True, f"{where}: 块级公式的 LaTeX 无法编译为原生公式（{str(payload.get('latex'))[:60]}）")
        else:
            report.counts["block_formulas"] += 1
        if not has_bounds(element, payload):
            report.add(True, f"{where}: 块级公式缺少位置（data-pptx-bounds 或 data-pptx-x/y/width/height）")
        return
    validator = tables.validate if kind == "table" else charts.validate
    try:
        validator(payload)
    except (ValueError, TypeError, AttributeError) as error:
        blocking = (element.get("data-pptx-native-authority") or "").strip().lower() == "json"
        report.add(blocking, f"{where}: {kind} 数据无法生成原生{'表格' if kind == 'table' else '图表'}：{error}")
        return
    if not has_bounds(element, payload):
        report.add(True, f"{where}: {kind} 块缺少位置（data-pptx-bounds）")
        return
    report.counts["tables" if kind == "table" else "charts"] += 1


def has_bounds(element, payload):
    keys = ("data-pptx-x", "data-pptx-y", "data-pptx-width", "data-pptx-height")
    values = [sm.number(element.get(k), float("nan")) for k in keys]
    if all(v == v for v in values) and values[2] > 0 and values[3] > 0:
        return True
    values = sm.numbers((element.get("data-pptx-bounds") or "").replace(",", " "))
    if len(values) == 4 and values[2] > 0 and values[3] > 0:
        return True
    values = [payload.get(k) for k in ("x", "y", "width", "height")]
    return all(isinstance(v, (int, float)) for v in values) and values[2] > 0 and values[3] > 0


def check_text(element, style, report, canvas):
    size = sm.length(style.get("font-size"), 16.0)
    where = rules.describe(element)
    content = "".join(element.itertext()).strip()
    if not content:
        return
    report.counts["text_boxes"] += 1
    if size < MIN_FONT_PX:
        report.advise(f"{where}: 字号 {size:g}px 小于 {MIN_FONT_PX}px，投影时难以看清")
    family = (style.get("font-family") or "").split(",")[0].strip().strip("'\"")
    if family:
        report.fonts.add(family)
    x = (sm.numbers(element.get("x")) or [0.0])[0]
    y = (sm.numbers(element.get("y")) or [0.0])[0]
    if element.get("transform") is None and (x < 0 or y < 0 or x > canvas[0] or y > canvas[1]):
        report.advise(f"{where}: 文字起点 ({x:g}, {y:g}) 在画布之外")


def check_slide(path, file_label, deck_dir, authoring):
    report = SlideReport(file_label, authoring)
    try:
        root = sm.parse_file(path)
    except Exception as error:  # noqa: BLE001 - any unreadable slide is one blocking finding
        report.add(True, f"XML 无法解析：{error}")
        return report
    if sm.local(root.tag) != "svg":
        report.add(True, f"根元素是 <{sm.local(root.tag)}>，不是 <svg>")
        return report
    canvas = canvas_of(root)
    if canvas is None:
        report.advise("根元素缺少 viewBox，按 1280×720 处理")
        canvas = CANVAS
    elif abs(canvas[0] / canvas[1] - 16 / 9) > 0.01:
        report.advise(f"画布 {canvas[0]:g}×{canvas[1]:g} 不是 16:9")
    ids = rules.index_ids(root)
    sheet = sm.StyleSheet(root)
    for selector in sheet.unsupported:
        report.add(False, f"<style> 里的选择器 {selector} 不被转换器识别，只支持元素名、.class 与 #id")
    walk_styles(root, sheet, report, ids, path, deck_dir, canvas)
    return report


def walk_styles(root, sheet, report, ids, path, deck_dir, canvas):
    """Every element once, with its computed style; text inside native groups is their fallback drawing."""
    stack = [(root, {}, False)]
    while stack:
        element, parent_style, inside_native = stack.pop()
        if not isinstance(element.tag, str):
            continue
        name = sm.local(element.tag)
        style = sm.cascade(parent_style, element, sheet)
        for finding in rules.element_findings(element, ids, path, deck_dir, sheet):
            report.add(finding.blocking, finding.message())
        for key in ("fill", "stroke"):
            found = sm.colour(style.get(key)) if key in style else None
            if found:
                report.colours.add(found[0])
        if name == "metadata" or name in rules.NEVER:
            continue
        replace = (element.get("data-pptx-replace-with") or "").strip().lower()
        if replace in ("formula", "table", "chart"):
            check_native_group(element, report)
            inside_native = True
        latex = element.get("data-pptx-inline-formula")
        if latex is not None:
            if not latex.strip() or not formula_valid(latex):
                report.add(True, f"{rules.describe(element)}: 行内公式的 LaTeX 无法编译为原生公式（{latex[:60]}）")
            else:
                report.counts["inline_formulas"] += 1
        if name == "text" and not inside_native:
            check_text(element, style, report, canvas)
        if name == "image" and not inside_native:
            report.counts["pictures"] += 1
        stack.extend((child, style, inside_native) for child in reversed(element))


def canvas_of(root):
    values = sm.numbers(root.get("viewBox"))
    if len(values) == 4 and values[2] > 0 and values[3] > 0:
        return values[2], values[3]
    return None


def read_spec_lock(deck_dir):
    """The locked values of spec_lock.md: lines "- key: value" (canvas, fonts, palette)."""
    path = os.path.join(deck_dir, "spec_lock.md")
    try:
        with open(path, encoding="utf-8") as stream:
            text = stream.read()
    except OSError:
        return None
    values = {}
    for match in re.finditer(r"^\s*[-*]?\s*`?([a-z_]+)`?\s*[:：]\s*(.+?)\s*$", text, re.M):
        values[match.group(1).lower()] = match.group(2)
    return values


def check_spec_lock(lock, reports, canvases):
    issues = []
    if lock is None:
        return issues
    if "canvas" in lock:
        size = [float(v) for v in re.findall(r"\d+(?:\.\d+)?", lock["canvas"])[:2]]
        for file, canvas in canvases.items():
            if len(size) == 2 and canvas and (abs(canvas[0] - size[0]) > 0.5 or abs(canvas[1] - size[1]) > 0.5):
                issues.append(("error", f"{file}: 画布 {canvas[0]:g}×{canvas[1]:g} 与 spec_lock.md 锁定的 "
                                        f"{size[0]:g}×{size[1]:g} 不符"))
    if "fonts" in lock:
        allowed = {f.strip().strip("'\"`").lower() for f in lock["fonts"].split(",") if f.strip()}
        used = sorted({font for r in reports for font in r.fonts if font.lower() not in allowed
                       and font.lower() not in ("sans-serif", "serif", "monospace")})
        if used:
            issues.append(("warning", "使用了 spec_lock.md 之外的字体：" + ", ".join(used)))
    if "palette" in lock:
        allowed = {c.upper() for c in re.findall(r"#?([0-9A-Fa-f]{6})\b", lock["palette"])}
        extra = sorted({c for r in reports for c in r.colours} - allowed - {"FFFFFF", "000000"})
        if allowed and extra:
            issues.append(("warning", "使用了 spec_lock.md 色板之外的颜色：" + ", ".join("#" + c for c in extra[:8])))
    return issues


def run(target, roundtrip=False, quick=False, canonical=False, stage=None):
    deck_dir, folder_name, slides = deck_rules.resolve(target, roundtrip=roundtrip or None)
    deck_issues = []
    if not slides:
        deck_issues.append({"severity": "error", "message": f"{folder_name}/ 中没有可检查的 SVG 幻灯片"})
    if roundtrip and not deck_rules.roundtrip_source(deck_dir):
        deck_issues.append({"severity": "warning", "message": "往返模式缺少 sources/source.pptx，导出将使用默认母版"})
    reports = []
    canvases = {}
    for path in slides:
        label = f"{folder_name}/{os.path.basename(path)}"
        report = check_slide(path, label, deck_dir, canonical)
        reports.append(report)
        try:
            canvases[label] = canvas_of(sm.parse_file(path))
        except Exception:  # noqa: BLE001 - the slide's own report already says it cannot be read
            canvases[label] = None
    lock_issues = []
    if not quick and not roundtrip:
        lock = read_spec_lock(deck_dir)
        lock_issues = [{"severity": s, "message": m} for s, m in check_spec_lock(lock, reports, canvases)]
    blocking = sum(len(r.errors) for r in reports) + sum(1 for i in deck_issues + lock_issues if i["severity"] == "error")
    warnings = sum(len(r.warnings) for r in reports) + sum(1 for i in deck_issues + lock_issues if i["severity"] != "error")
    totals = {key: sum(r.counts[key] for r in reports) for key in SlideReport("").counts}
    totals["formulas"] = totals["inline_formulas"] + totals["block_formulas"]
    return {
        "tool": "svg_quality_checker",
        "target": os.path.abspath(target),
        "slide_folder": folder_name,
        "mode": {"roundtrip": roundtrip, "quick_generate": quick, "canonical_authoring": canonical, "stage": stage},
        "slide_count": len(slides),
        "categories": {"blocking": {"count": blocking}, "warning": {"count": warnings}},
        "carrier_receipt": {"native_objects": {"formulas": totals.pop("formulas"), **totals}},
        "project_issues": {"deck": deck_issues, "spec_lock": lock_issues},
        "files": [{"file": r.file, "errors": r.errors, "warnings": r.warnings} for r in reports],
    }


def write_report(report, path):
    write_text_atomically(path, json.dumps(report, ensure_ascii=False, indent=2))
