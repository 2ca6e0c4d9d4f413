#!/usr/bin/env python3
"""Export a deck's SVG slides as an editable PowerPoint file.

usage: svg_to_pptx.py <deck> -o <file.pptx> [--roundtrip] [-s <slide folder>]
                      [--quick-generate | --enable-dangerous-nonconforming-svg-export]
                      [--native-charts-and-tables] [--with-notes | --no-notes] [--primary-language L]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svg_to_pptx.export import ExportError, Settings, export  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description="SVG slides to an editable .pptx")
    parser.add_argument("deck", help="the deck folder, or one of its slide folders")
    parser.add_argument("-o", "--output", required=True, help="the .pptx to write")
    parser.add_argument("-s", "--source", help="the deck's slide folder (default: the first that holds slides)")
    parser.add_argument("--roundtrip", action="store_true", help="keep the imported file's masters and layouts")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--quick-generate", action="store_true", help="the deck has no spec_lock.md to hold to")
    mode.add_argument("--enable-dangerous-nonconforming-svg-export", dest="force", action="store_true",
                      help="export even what cannot become native objects (it is left out)")
    parser.add_argument("--native-charts-and-tables", action="store_true",
                        help="turn chart and table groups into native charts and tables (always so with --roundtrip)")
    notes = parser.add_mutually_exclusive_group()
    notes.add_argument("--with-notes", dest="notes", action="store_true", default=None)
    notes.add_argument("--no-notes", dest="notes", action="store_false")
    parser.add_argument("--primary-language", default="zh-CN", help="language tag of the text, such as en-US")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.deck):
        print(f"演示目录不存在: {args.deck}", file=sys.stderr)
        return 2
    settings = Settings(args.deck, os.path.abspath(args.output), args.source, args.roundtrip, args.force,
                        args.native_charts_and_tables, args.notes, (args.primary_language or "").strip() or "zh-CN",
                        args.quick_generate)
    try:
        count = export(settings)
    except ExportError as error:
        print(str(error), file=sys.stderr)
        return 1
    print(f"已写出 {args.output}（{count} 页）")
    return 0


if __name__ == "__main__":
    sys.exit(main())
