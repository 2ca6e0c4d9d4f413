#!/usr/bin/env python3
"""Import a .pptx as editable slide SVG pages.

usage: pptx_to_svg.py <file.pptx> -o <deck folder, or its authoring-svg-flat folder> [--roundtrip]

The pages go to the deck's authoring-svg-flat/ folder and pictures to images/. With --roundtrip the file is kept as
sources/source.pptx and analysis/roundtrip_manifest.json records each page's layout, so that a later round-trip
export keeps the file's masters and layouts.
"""

import argparse
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svg_to_pptx.importer import import_deck  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=".pptx to slide SVG pages")
    parser.add_argument("source")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--roundtrip", action="store_true")
    args = parser.parse_args(argv)
    if not os.path.isfile(args.source):
        print(f"找不到演示文稿: {args.source}", file=sys.stderr)
        return 2
    try:
        deck_dir, slides = import_deck(args.source, args.output, args.roundtrip)
    except (zipfile.BadZipFile, KeyError, ValueError, OSError) as error:
        print(f"无法读取 {os.path.basename(args.source)}: {error}", file=sys.stderr)
        return 1
    print(f"已导入 {len(slides)} 页到 {os.path.join(deck_dir, 'authoring-svg-flat')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
