#!/usr/bin/env python3
"""Tell whether the converter folder is whole: its marker files, its licence and every script that it runs.

Exit code 0 when intact; otherwise 1 with the missing or broken pieces on standard error.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REQUIRED = [
    "SKILL.md", "LICENSE", "scripts/svg_to_pptx.py", "scripts/svg_quality_checker.py", "scripts/pptx_to_svg.py",
    "scripts/total_md_split.py", "scripts/ppt_formula_compiler.py", "scripts/svg_to_pptx/__init__.py",
    "scripts/svg_to_pptx/native_objects/formula_parser.py", "scripts/svg_to_pptx/native_objects/formula_compiler.py",
]
LICENCE_HEADER = "Velmora Zelmar slide converter"


def problems():
    found = []
    for relative in REQUIRED:
        if not os.path.isfile(os.path.join(ROOT, relative)):
            found.append(f"缺少文件 {relative}")
    try:
        with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as stream:
            if stream.readline().strip() != LICENCE_HEADER:
                found.append("LICENSE 不是本转换器的许可文本")
    except OSError:
        pass
    for folder, _, names in os.walk(os.path.join(ROOT, "scripts")):
        if "__pycache__" in folder:
            continue
        for name in names:
            if not name.endswith(".py"):
                continue
            path = os.path.join(folder, name)
            try:
                with open(path, encoding="utf-8") as stream:
                    compile(stream.read(), path, "exec", dont_inherit=True)
            except (OSError, SyntaxError, ValueError) as error:
                found.append(f"脚本损坏 {os.path.relpath(path, ROOT)}: {error}")
    return found


def main():
    found = problems()
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
