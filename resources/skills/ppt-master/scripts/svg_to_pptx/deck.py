"""A deck folder: where its slides are, which of them are shown and in what order, and their speaker notes.

The converter gets no list of slides, so it applies the deck's own rules here: slides are the `.svg` files of the
source folder in natural order (digit runs by value), files whose name begins with "_" are drafts, and
`deck.json`'s `hiddenSlides` entries ("svg_output/slide_03.svg") are left out.
"""

import json
import os
import re

SOURCE_FOLDERS = ("svg_output", "authoring-svg-flat", "slides", "svg_final")
ROUNDTRIP_MARKERS = (("analysis", "roundtrip_manifest.json"), ("roundtrip_manifest.json",),
                     ("sources", "source.pptx"), ("source.pptx",))


def natural_key(name):
    return [(0, int(part), "") if part.isdigit() else (1, 0, part.lower()) for part in re.split(r"(\d+)", name) if part]


def is_roundtrip(deck_dir):
    return any(os.path.isfile(os.path.join(deck_dir, *parts)) for parts in ROUNDTRIP_MARKERS)


def roundtrip_source(deck_dir):
    for parts in (("sources", "source.pptx"), ("source.pptx",)):
        path = os.path.join(deck_dir, *parts)
        if os.path.isfile(path):
            return path
    return None


def hidden_slides(deck_dir):
    """The normalised `hiddenSlides` keys of deck.json; a missing or broken file hides nothing."""
    try:
        with open(os.path.join(deck_dir, "deck.json"), encoding="utf-8") as stream:
            settings = json.load(stream)
    except (OSError, ValueError):
        return set()
    entries = settings.get("hiddenSlides") if isinstance(settings, dict) else None
    keys = set()
    for entry in entries if isinstance(entries, list) else []:
        if not isinstance(entry, str):
            continue
        key = entry.strip().replace("\\", "/")
        while key.startswith("./"):
            key = key[2:]
        key = key.lower()
        if key:
            keys.add(key)
    return keys


def visible_slides(folder, folder_name, hidden):
    try:
        names = os.listdir(folder)
    except OSError:
        return []
    out = []
    for name in names:
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or not name.lower().endswith(".svg") or name.startswith("_"):
            continue
        if f"{folder_name}/{name}".lower() in hidden:
            continue
        out.append(path)
    return sorted(out, key=lambda p: natural_key(os.path.basename(p)))


def resolve(target, source_folder=None, roundtrip=None):
    """(deck folder, slide folder name, slide paths) for a deck folder or one of its slide folders."""
    target = os.path.abspath(target)
    name = os.path.basename(target.rstrip(os.sep))
    looks_like_slides = name in SOURCE_FOLDERS or (
        os.path.isdir(target) and not any(os.path.isdir(os.path.join(target, f)) for f in SOURCE_FOLDERS)
        and any(n.lower().endswith(".svg") for n in os.listdir(target)))
    if looks_like_slides and not source_folder:
        deck_dir = os.path.dirname(target) if name in SOURCE_FOLDERS else target
        folder_name = name
        hidden = hidden_slides(deck_dir)
        return deck_dir, folder_name, visible_slides(target, folder_name, hidden)
    deck_dir = target
    hidden = hidden_slides(deck_dir)
    if roundtrip is None:
        roundtrip = is_roundtrip(deck_dir)
    if source_folder:
        folder_name = source_folder.strip().strip("/\\")
        return deck_dir, folder_name, visible_slides(os.path.join(deck_dir, folder_name), folder_name, hidden)
    order = ("authoring-svg-flat",) + SOURCE_FOLDERS if roundtrip else SOURCE_FOLDERS
    for folder_name in order:
        slides = visible_slides(os.path.join(deck_dir, folder_name), folder_name, hidden)
        if slides:
            return deck_dir, folder_name, slides
    return deck_dir, "svg_output", []


def notes_for(deck_dir, slide_path, position):
    """The speaker notes of a slide: notes/<slide name>.md, else notes/<position>.md ("03.md")."""
    stem = os.path.splitext(os.path.basename(slide_path))[0]
    for name in (stem + ".md", "%02d.md" % position, "slide_%02d.md" % position):
        path = os.path.join(deck_dir, "notes", name)
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as stream:
                return clean_notes(stream.read())
    return []


def clean_notes(text):
    """Paragraphs of a notes file: Markdown headings and emphasis marks removed, blank runs folded."""
    lines = []
    for raw in text.replace("\r\n", "\n").split("\n"):
        line = raw.rstrip()
        line = re.sub(r"^#{1,6}\s+", "", line)
        line = re.sub(r"^\s*[-*+]\s+", "• ", line)
        line = re.sub(r"(\*\*|__)(.+?)\1", r"\2", line)
        if not line.strip() and (not lines or not lines[-1]):
            continue
        lines.append(line.strip())
    while lines and not lines[-1]:
        lines.pop()
    return lines
