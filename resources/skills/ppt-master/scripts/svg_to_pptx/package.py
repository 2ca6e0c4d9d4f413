"""The PresentationML package: parts, relationships, content types, and the fixed parts of a fresh deck.

A deck is assembled in memory as a map from part name to bytes and written in one go through a temporary file
that replaces the target only when it is complete, so an interrupted export never leaves half a .pptx behind.
"""

import os
import zipfile
from datetime import datetime, timezone
from xml.sax.saxutils import escape, quoteattr

from .files import atomic_file

NS = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
    "m": "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "a14": "http://schemas.microsoft.com/office/drawing/2010/main",
}
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL_TYPES = {
    "officeDocument": REL + "/officeDocument",
    "slide": REL + "/slide",
    "slideLayout": REL + "/slideLayout",
    "slideMaster": REL + "/slideMaster",
    "theme": REL + "/theme",
    "notesMaster": REL + "/notesMaster",
    "notesSlide": REL + "/notesSlide",
    "image": REL + "/image",
    "chart": REL + "/chart",
    "package": REL + "/package",
    "presProps": REL + "/presProps",
    "viewProps": REL + "/viewProps",
    "tableStyles": REL + "/tableStyles",
    "core": "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
    "extended": REL + "/extended-properties",
}
CT = "application/vnd.openxmlformats-officedocument."
CONTENT_TYPES = {
    "slide": CT + "presentationml.slide+xml",
    "slideLayout": CT + "presentationml.slideLayout+xml",
    "slideMaster": CT + "presentationml.slideMaster+xml",
    "notesMaster": CT + "presentationml.notesMaster+xml",
    "notesSlide": CT + "presentationml.notesSlide+xml",
    "theme": CT + "theme+xml",
    "presentation": CT + "presentationml.presentation.main+xml",
    "presProps": CT + "presentationml.presProps+xml",
    "viewProps": CT + "presentationml.viewProps+xml",
    "tableStyles": CT + "presentationml.tableStyles+xml",
    "chart": CT + "drawingml.chart+xml",
    "core": "application/vnd.openxmlformats-package.core-properties+xml",
    "extended": CT + "extended-properties+xml",
}
MEDIA_TYPES = {"png": "image/png", "jpeg": "image/jpeg", "jpg": "image/jpeg", "gif": "image/gif",
               "xlsx": CT + "spreadsheetml.sheet", "bin": "application/octet-stream"}
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def attr(value):
    return quoteattr(str(value))


def text(value):
    return escape(str(value))


def rels_xml(rels):
    """rels: list of (id, type key or full type, target, external)."""
    body = []
    for rid, kind, target, external in rels:
        kind = REL_TYPES.get(kind, kind)
        mode = ' TargetMode="External"' if external else ""
        body.append(f'<Relationship Id={attr(rid)} Type={attr(kind)} Target={attr(target)}{mode}/>')
    return (XML_HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + "".join(body) + "</Relationships>")


class Package:
    """Parts by name (without a leading slash), their content types and their relationships."""

    def __init__(self):
        self.parts = {}
        self.overrides = {}
        self.defaults = {"rels": "application/vnd.openxmlformats-package.relationships+xml", "xml": "application/xml"}
        self.relations = {}
        self.raw_rels = {}

    def add(self, name, data, content_type=None):
        self.parts[name] = data.encode("utf-8") if isinstance(data, str) else data
        if content_type:
            self.overrides[name] = content_type
        else:
            extension = name.rsplit(".", 1)[-1].lower()
            if extension in MEDIA_TYPES and extension not in self.defaults:
                self.defaults[extension] = MEDIA_TYPES[extension]

    def relate(self, source, kind, target, external=False):
        """Adds a relationship from the part `source` ("" for the package) and returns its id."""
        rels = self.relations.setdefault(source, [])
        for rid, existing_kind, existing_target, _ in rels:
            if existing_kind == kind and existing_target == target:
                return rid
        rid = "rId%d" % (len(rels) + 1)
        rels.append((rid, kind, target, external))
        return rid

    def content_types(self):
        body = [f'<Default Extension={attr(ext)} ContentType={attr(ct)}/>' for ext, ct in sorted(self.defaults.items())]
        body += [f'<Override PartName={attr("/" + name)} ContentType={attr(ct)}/>'
                 for name, ct in sorted(self.overrides.items())]
        return (XML_HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                + "".join(body) + "</Types>")

    def write(self, path):
        # The process id in the name lets the next export tell a file that a killed run left from one still written.
        with atomic_file(path, binary=True, prefix=f".export-{os.getpid()}-", suffix=".pptx") as stream, \
                zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("[Content_Types].xml", self.content_types())
            for source, rels in self.relations.items():
                if not source:
                    archive.writestr("_rels/.rels", rels_xml(rels))
                else:
                    folder_name, _, base = source.rpartition("/")
                    archive.writestr(f"{folder_name}/_rels/{base}.rels", rels_xml(rels))
            for name, data in self.raw_rels.items():
                folder_name, _, base = name.rpartition("/_rels/")
                if f"{folder_name}/{base[:-5]}" not in self.relations:
                    archive.writestr(name, data)
            for name, data in self.parts.items():
                archive.writestr(name, data)


def relative_target(source, target):
    """The target of a relationship from part `source` to part `target`, relative to the source's folder."""
    return os.path.relpath(target, os.path.dirname(source) or ".").replace(os.sep, "/")


# ---------------------------------------------------------------------------------------------------------------
# Fixed parts of a fresh deck

def theme_xml(name, major_latin, minor_latin, east_asian):
    colours = [("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "16324F"), ("lt2", "EEF2F6"), ("accent1", "2F6FB2"),
               ("accent2", "E07A3F"), ("accent3", "3FA37A"), ("accent4", "8A5CC2"), ("accent5", "D4A531"),
               ("accent6", "C8465A"), ("hlink", "2F6FB2"), ("folHlink", "8A5CC2")]
    scheme = "".join(f'<a:{key}><a:srgbClr val="{value}"/></a:{key}>' for key, value in colours)

    def fonts(latin):
        return f'<a:latin typeface={attr(latin)}/><a:ea typeface={attr(east_asian)}/><a:cs typeface=""/>'

    fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    line = '<a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
    return (XML_HEAD + f'<a:theme xmlns:a="{NS["a"]}" name={attr(name)}><a:themeElements>'
            f'<a:clrScheme name={attr(name)}>{scheme}</a:clrScheme>'
            f'<a:fontScheme name={attr(name)}><a:majorFont>{fonts(major_latin)}</a:majorFont>'
            f'<a:minorFont>{fonts(minor_latin)}</a:minorFont></a:fontScheme>'
            f'<a:fmtScheme name={attr(name)}><a:fillStyleLst>{fill * 3}</a:fillStyleLst>'
            f'<a:lnStyleLst>{line * 3}</a:lnStyleLst>'
            '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>'
            '</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>'
            f'<a:bgFillStyleLst>{fill * 3}</a:bgFillStyleLst></a:fmtScheme></a:themeElements>'
            '<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>')


def _group_root():
    return ('<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/>'
            '<a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>')


def _level_styles(size_hundredths, bullet):
    levels = []
    for level in range(1, 10):
        indent = (level - 1) * 457200
        bullet_xml = ('<a:buFont typeface="Arial"/><a:buChar char="•"/>' if bullet else "<a:buNone/>")
        levels.append(f'<a:lvl{level}pPr marL="{indent}" indent="0" algn="l">{bullet_xml}'
                      f'<a:defRPr sz="{size_hundredths}"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>'
                      '<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/></a:defRPr>'
                      f'</a:lvl{level}pPr>')
    return "".join(levels)


def _placeholder(shape_id, name, kind, x, y, cx, cy, index=None):
    idx = f' idx="{index}"' if index is not None else ""
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name={attr(name)}/><p:cNvSpPr><a:spLocks noGrp="1"/>'
            f'</p:cNvSpPr><p:nvPr><p:ph type="{kind}"{idx}/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm>'
            f'<a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>'
            '</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr/></a:p></p:txBody></p:sp>')


def master_xml(cx, cy):
    margin = cx // 24
    shapes = (_placeholder(2, "Title Placeholder", "title", margin, cy // 20, cx - 2 * margin, cy // 6)
              + _placeholder(3, "Text Placeholder", "body", margin, cy // 4, cx - 2 * margin, cy * 3 // 5, 1))
    return (XML_HEAD + f'<p:sldMaster xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}">'
            f'<p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree>{_group_root()}'
            f'{shapes}</p:spTree></p:cSld>'
            '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
            'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
            'folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst>'
            f'<p:txStyles><p:titleStyle>{_level_styles(3600, False)}</p:titleStyle>'
            f'<p:bodyStyle>{_level_styles(2000, True)}</p:bodyStyle>'
            f'<p:otherStyle>{_level_styles(1800, False)}</p:otherStyle></p:txStyles></p:sldMaster>')


def layout_xml():
    return (XML_HEAD + f'<p:sldLayout xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}" type="blank" '
            f'preserve="1"><p:cSld name="Blank"><p:spTree>{_group_root()}</p:spTree></p:cSld>'
            '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')


def notes_master_xml(cx, cy):
    page_cx, page_cy = 6858000, 9144000
    image_cx = page_cx * 4 // 5
    image_cy = image_cx * cy // cx
    shapes = (_placeholder(2, "Slide Image Placeholder", "sldImg", (page_cx - image_cx) // 2, 685800, image_cx,
                           image_cy)
              + _placeholder(3, "Notes Placeholder", "body", 685800, 685800 + image_cy + 228600, page_cx - 1371600,
                             page_cy - image_cy - 1828800, 1))
    return (XML_HEAD + f'<p:notesMaster xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}">'
            f'<p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree>{_group_root()}'
            f'{shapes}</p:spTree></p:cSld>'
            '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
            'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
            f'folHlink="folHlink"/><p:notesStyle>{_level_styles(1200, False)}</p:notesStyle></p:notesMaster>')


def notes_slide_xml(paragraphs, language):
    body = "".join(
        f'<a:p><a:r><a:rPr lang={attr(language)} dirty="0"/><a:t>{text(line)}</a:t></a:r></a:p>' if line else
        '<a:p><a:endParaRPr/></a:p>' for line in paragraphs) or "<a:p><a:endParaRPr/></a:p>"
    return (XML_HEAD + f'<p:notes xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}"><p:cSld><p:spTree>'
            f'{_group_root()}<p:sp><p:nvSpPr><p:cNvPr id="2" name="Slide Image"/><p:cNvSpPr><a:spLocks noGrp="1" '
            'noRot="1" noChangeAspect="1"/></p:cNvSpPr><p:nvPr><p:ph type="sldImg"/></p:nvPr></p:nvSpPr><p:spPr/>'
            '</p:sp><p:sp><p:nvSpPr><p:cNvPr id="3" name="Notes"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>'
            '<p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>'
            f'{body}</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>'
            '</p:notes>')


def presentation_xml(slide_rids, master_rid, notes_master_rid, cx, cy, hidden_extra=""):
    slides = "".join(f'<p:sldId id="{256 + n}" r:id="{rid}"/>' for n, rid in enumerate(slide_rids))
    notes = (f'<p:notesMasterIdLst><p:notesMasterId r:id="{notes_master_rid}"/></p:notesMasterIdLst>'
             if notes_master_rid else "")
    return (XML_HEAD + f'<p:presentation xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}" '
            'saveSubsetFonts="1">'
            f'<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="{master_rid}"/></p:sldMasterIdLst>{notes}'
            f'<p:sldIdLst>{slides}</p:sldIdLst><p:sldSz cx="{cx}" cy="{cy}"/><p:notesSz cx="6858000" cy="9144000"/>'
            f'<p:defaultTextStyle>{_level_styles(1800, False)}</p:defaultTextStyle>{hidden_extra}</p:presentation>')


def core_xml(title, language):
    now = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return (XML_HEAD + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/'
            'core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            f'<dc:title>{text(title)}</dc:title><dc:language>{text(language)}</dc:language>'
            f'<dcterms:created xsi:type="dcterms:W3CDTF">{now}</dcterms:created>'
            f'<dcterms:modified xsi:type="dcterms:W3CDTF">{now}</dcterms:modified></cp:coreProperties>')


def app_xml(slide_count):
    return (XML_HEAD + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
            f'<Application>Velmora Zelmar</Application><Slides>{slide_count}</Slides></Properties>')


PRES_PROPS = XML_HEAD + f'<p:presentationPr xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}"/>'
VIEW_PROPS = (XML_HEAD + f'<p:viewPr xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" xmlns:p="{NS["p"]}">'
              '<p:normalViewPr><p:restoredLeft sz="15620"/><p:restoredTop sz="94660"/></p:normalViewPr></p:viewPr>')
TABLE_STYLES = (XML_HEAD + f'<a:tblStyleLst xmlns:a="{NS["a"]}" def="{{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}}"/>')
