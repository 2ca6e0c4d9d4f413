"""Round-trip export: a deck imported from a .pptx goes back out on that file's own masters, layouts and theme.

Every part of the source package is kept except its slides and their notes; the presentation part is rewritten with
the new slide list, and each slide is tied to the layout the import recorded for it in the manifest.
"""

import json
import os
import posixpath
import re
import zipfile

from lxml import etree

from .package import NS, REL_TYPES

PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
DROPPED = re.compile(r"^ppt/(slides|notesSlides)/|^ppt/presentation\.xml$|^ppt/_rels/presentation\.xml\.rels$|"
                     r"^\[Content_Types\]\.xml$|^docProps/app\.xml$")


def resolve_target(source, target):
    return posixpath.normpath(posixpath.join(posixpath.dirname(source), target))


def read_rels(archive, part):
    folder, _, base = part.rpartition("/")
    name = f"{folder}/_rels/{base}.rels" if folder else f"_rels/{base}.rels"
    try:
        root = etree.fromstring(archive.read(name))
    except KeyError:
        return []
    return [(r.get("Id"), r.get("Type"), r.get("Target"), r.get("TargetMode") == "External")
            for r in root.iter("{%s}Relationship" % PKG_REL)]


class RoundtripBase:
    def __init__(self, source_path, manifest_path=None):
        self.archive = zipfile.ZipFile(source_path)
        names = self.archive.namelist()
        self.names = names
        types = etree.fromstring(self.archive.read("[Content_Types].xml"))
        self.defaults = {d.get("Extension").lower(): d.get("ContentType") for d in types.iter("{%s}Default" % CT_NS)}
        self.overrides = {o.get("PartName").lstrip("/"): o.get("ContentType") for o in types.iter("{%s}Override" % CT_NS)}
        self.presentation = etree.fromstring(self.archive.read("ppt/presentation.xml"))
        self.presentation_rels = read_rels(self.archive, "ppt/presentation.xml")
        self.layouts = self._layouts()
        self.manifest = {}
        if manifest_path and os.path.isfile(manifest_path):
            try:
                with open(manifest_path, encoding="utf-8") as stream:
                    self.manifest = json.load(stream)
            except (OSError, ValueError):
                self.manifest = {}
        self.first_layout = self._first_slide_layout() or (self.layouts[0] if self.layouts else None)

    def _layouts(self):
        return sorted((n for n in self.names if re.match(r"^ppt/slideLayouts/slideLayout\d+\.xml$", n)),
                      key=lambda n: int(re.findall(r"\d+", n)[-1]))

    def _first_slide_layout(self):
        for rid, kind, target, external in self.presentation_rels:
            if kind == REL_TYPES["slide"]:
                slide = resolve_target("ppt/presentation.xml", target)
                for _, slide_kind, slide_target, _ in read_rels(self.archive, slide):
                    if slide_kind == REL_TYPES["slideLayout"]:
                        return resolve_target(slide, slide_target)
        return None

    def slide_size(self):
        size = self.presentation.find("{%s}sldSz" % NS["p"])
        return (int(size.get("cx")), int(size.get("cy"))) if size is not None else (12192000, 6858000)

    def layout_for(self, slide_name):
        for entry in self.manifest.get("slides", []) if isinstance(self.manifest, dict) else []:
            if isinstance(entry, dict) and entry.get("svg") == slide_name:
                layout = entry.get("layout")
                if isinstance(layout, str) and layout in self.names:
                    return layout
        return self.first_layout

    def notes_master(self):
        for _, kind, target, _ in self.presentation_rels:
            if kind == REL_TYPES["notesMaster"]:
                return resolve_target("ppt/presentation.xml", target)
        return None

    def copy_into(self, package):
        """All kept parts, raw, with their content types; relationship parts go along as they are."""
        for name in self.names:
            if DROPPED.search(name) or name.endswith("/"):
                continue
            data = self.archive.read(name)
            if name.endswith(".rels") and not name.startswith("_rels/"):
                package.raw_rels[name] = data
                continue
            if name == "_rels/.rels":
                continue
            package.parts[name] = data
            if name in self.overrides:
                package.overrides[name] = self.overrides[name]
        for extension, content_type in self.defaults.items():
            package.defaults.setdefault(extension, content_type)

    def kept_presentation_rels(self):
        return [(kind, target) for _, kind, target, external in self.presentation_rels
                if kind not in (REL_TYPES["slide"],) and not external]

    def presentation_xml(self, slide_rids, rid_of):
        """The source's presentation part with the new slide list and its own relationship ids renumbered."""
        root = etree.fromstring(etree.tostring(self.presentation))
        old_ids = {rid: (kind, target) for rid, kind, target, _ in self.presentation_rels}
        r_id = "{%s}id" % NS["r"]
        for element in root.iter():
            value = element.get(r_id)
            if value is not None and value in old_ids:
                element.set(r_id, rid_of(*old_ids[value]))
        slide_list = root.find("{%s}sldIdLst" % NS["p"])
        if slide_list is None:
            slide_list = etree.Element("{%s}sldIdLst" % NS["p"])
            master_list = root.find("{%s}sldMasterIdLst" % NS["p"])
            anchor = root.find("{%s}notesMasterIdLst" % NS["p"])
            anchor = anchor if anchor is not None else master_list
            anchor.addnext(slide_list)
        for child in list(slide_list):
            slide_list.remove(child)
        for number, rid in enumerate(slide_rids):
            item = etree.SubElement(slide_list, "{%s}sldId" % NS["p"])
            item.set("id", str(256 + number))
            item.set(r_id, rid)
        for tag in ("custShowLst", "extLst"):
            for element in root.findall("{%s}%s" % (NS["p"], tag)):
                root.remove(element)
        return b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + etree.tostring(root)
