#!/usr/bin/env python3
"""Check a deck's SVG slides against what the converter can turn into native objects and the authoring rules.

usage: svg_quality_checker.py <deck, or its slide folder>
           (--roundtrip | [--quick-generate] --canonical-authoring --stage final)
           [--json] [--json-output <deck>/validation/svg_quality_report.json]

Exit code 0 when nothing blocks the export, 1 when something does, 2 when the target cannot be read.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svg_to_pptx.checker import run, write_report  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description="slide SVG quality check")
    parser.add_argument("target")
    parser.add_argument("--roundtrip", action="store_true")
    parser.add_argument("--quick-generate", action="store_true")
    parser.add_argument("--canonical-authoring", action="store_true")
    parser.add_argument("--stage", default=None)
    parser.add_argument("--json", action="store_true", help="print the report as JSON")
    parser.add_argument("--json-output", help="also write the report to this file")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.target):
        print(f"检查目标不存在: {args.target}", file=sys.stderr)
        return 2
    report = run(args.target, args.roundtrip, args.quick_generate, args.canonical_authoring, args.stage)
    if args.json_output:
        write_report(report, args.json_output)
    if args.json:
        print(json.dumps(report, ensure_ascii=False, indent=2))
    else:
        for item in report["files"]:
            for message in item["errors"]:
                print(f"[阻塞] {item['file']}: {message}")
            for message in item["warnings"]:
                print(f"[提示] {item['file']}: {message}")
        print(f"阻塞 {report['categories']['blocking']['count']} 处，提示 {report['categories']['warning']['count']} 处")
    return 1 if report["categories"]["blocking"]["count"] else 0


if __name__ == "__main__":
    sys.exit(main())
