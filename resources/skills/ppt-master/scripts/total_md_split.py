#!/usr/bin/env python3
"""Split a deck's notes/total.md into one speaker-notes file per slide, notes/<slide name>.md.

A section begins with a heading (#, ## or ###) that names its slide by file name ("## slide_03" or
"## slide_03.svg"), or by position ("## 3", "## 03", "## P03", "## Slide 3", "## 第 3 页"), optionally followed
by a title after a blank, a colon or a dash. Text before the first such heading is left out. Existing per-slide
files are replaced.

usage: total_md_split.py <deck>
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svg_to_pptx import deck as deck_rules  # noqa: E402
from svg_to_pptx.files import write_text_atomically  # noqa: E402

HEADING = re.compile(r"^#{1,3}\s+(.+?)\s*$")
BY_NAME = re.compile(r"^([A-Za-z][\w-]*?_\d+)(?:\.svg)?\b", re.I)
BY_POSITION = re.compile(r"^(?:p|slide|page|第)?\s*0*(\d{1,3})\s*(?:页)?(?=$|[\s:：\-—|.])", re.I)


def slide_key(heading, stems):
    """The slide a heading names, as a file stem; positions count the deck's visible slides."""
    match = BY_NAME.match(heading)
    if match:
        return stems.get(match.group(1).lower(), match.group(1))
    match = BY_POSITION.match(heading)
    if not match:
        return None
    position = int(match.group(1))
    ordered = list(stems.values())
    return ordered[position - 1] if 1 <= position <= len(ordered) else "slide_%02d" % position


def sections(text, stems):
    current = None
    out = {}
    for line in text.replace("\r\n", "\n").split("\n"):
        heading = HEADING.match(line)
        key = slide_key(heading.group(1), stems) if heading else None
        if key:
            current = key
            out.setdefault(current, [])
            continue
        if current:
            out[current].append(line)
    return {key: "\n".join(lines).strip() + "\n" for key, lines in out.items() if "\n".join(lines).strip()}


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 1:
        print("usage: total_md_split.py <deck>", file=sys.stderr)
        return 2
    deck_dir = argv[0]
    total = os.path.join(deck_dir, "notes", "total.md")
    try:
        with open(total, encoding="utf-8") as stream:
            text = stream.read()
    except OSError as error:
        print(f"无法读取 notes/total.md: {error}", file=sys.stderr)
        return 1
    _, _, slides = deck_rules.resolve(deck_dir)
    stems = {}
    for path in slides:
        stem = os.path.splitext(os.path.basename(path))[0]
        stems[stem.lower()] = stem
    found = sections(text, stems)
    for stem, body in found.items():
        write_text_atomically(os.path.join(deck_dir, "notes", stem + ".md"), body)
    print(f"已拆分 {len(found)} 页讲稿")
    return 0


if __name__ == "__main__":
    sys.exit(main())
