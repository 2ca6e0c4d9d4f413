"""Writes the stand-alone script that reproduces a figure outside the page: the program's own modules in order,
the request's settings as JSON and the command line."""

import json
import os
import re

SCRIPT_HEADER = ("# Requires numpy, pandas, scipy and matplotlib. For full Excel support, install openpyxl.\n"
                 "# Usage: python this_script.py [dataset] [--output path/to/figure_prefix]\n")

# The order in which the modules are laid out in a script: each one only uses names of those before it.
PROGRAM_MODULES = ("settings", "loader", "style", "analysis", "inference", "latex", "drawing", "kinds_means",
                   "kinds_measures", "kinds_curves", "kinds_sets", "layout", "export", "program", "cli")

_RELATIVE_IMPORT = re.compile(r"^from \.[\w.]* import (\([^)]*\)|[^\n]*)\n", re.MULTILINE)


def module_source(name):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".py"), encoding="utf-8") as handle:
        return _RELATIVE_IMPORT.sub("", handle.read())


def program_source():
    return "\n\n".join(f"# ---- {name} ----\n" + module_source(name).strip() + "\n" for name in PROGRAM_MODULES)


def _settings_for_script(settings):
    kept = {k: v for k, v in settings.items() if k not in ("textData", "binaryData")}
    return json.dumps(kept, ensure_ascii=False, indent=2, sort_keys=True)


def text_literal(text):
    """A Python literal of the text that keeps its lines readable and editable where it safely can."""
    if "'''" in text or text.endswith(("\\", "'")) or "\r" in text:
        return repr(text)
    return "r'''" + text + "'''"


def reproducible_script(settings, custom_code=None):
    """The script text; custom_code, when given, is run after loading in place of a built-in plot."""
    code = "None" if custom_code is None else text_literal(custom_code)
    return (SCRIPT_HEADER + "\n" + program_source() + "\n\n# ---- this figure ----\n"
            f"SETTINGS = json.loads({text_literal(_settings_for_script(settings))})\n"
            f"CUSTOM_CODE = {code}\n\n"
            "if __name__ == \"__main__\":\n"
            "    raise SystemExit(reproduce(SETTINGS, CUSTOM_CODE, __file__))\n")
