"""A deck folder to one editable .pptx."""

import os

from . import checker
from . import deck as deck_rules
from . import package as pk
from . import rules
from . import svgmodel as sm
from .roundtrip import RoundtripBase
from .slide import Media, Options, SlideBuilder


class ExportError(Exception):
    """A deck that cannot be exported; the message is what the user is shown."""


class Settings:
    def __init__(self, deck_dir, output, source_folder=None, roundtrip=False, force=False, native_objects=False,
                 notes=None, language="zh-CN", quick=False):
        self.deck_dir = deck_dir
        self.output = output
        self.source_folder = source_folder
        self.roundtrip = roundtrip
        self.force = force
        self.native_objects = native_objects
        self.notes = notes
        self.language = language or "zh-CN"
        self.quick = quick


def blocking_findings(slides, deck_dir):
    """Lines "<file>: <element>: <reason>" for everything the converter cannot carry."""
    lines = []
    for path in slides:
        try:
            root = sm.parse_file(path)
        except Exception as error:  # noqa: BLE001 - any unreadable slide is reported by name
            lines.append(f"{os.path.basename(path)}: XML 无法解析：{error}")
            continue
        ids = rules.index_ids(root)
        sheet = sm.StyleSheet(root)
        for element, _ in rules.walk(root):
            for finding in rules.element_findings(element, ids, path, deck_dir, sheet):
                if finding.blocking:
                    lines.append(f"{os.path.basename(path)}: {finding.message()}")
    return lines


def slide_size(root):
    values = sm.numbers(root.get("viewBox"))
    if len(values) == 4 and values[2] > 0 and values[3] > 0:
        return values[2], values[3]
    return sm.length(root.get("width"), 1280.0), sm.length(root.get("height"), 720.0)


def export(settings):
    """Writes the deck's visible slides to settings.output and returns how many there are."""
    deck_dir, folder_name, slides, roots = load_slides(settings)
    if not settings.force and not settings.quick and not settings.roundtrip:
        refuse_against_lock(deck_dir, folder_name, slides, roots)
    base = roundtrip_base(deck_dir) if settings.roundtrip else None
    deck = DeckWriter(settings, deck_dir, base, slide_size(roots[0]))
    for number, (path, root) in enumerate(zip(slides, roots), start=1):
        deck.add_slide(number, path, root)
    finish(deck)
    deck.package.write(settings.output)
    return len(deck.slide_parts)


def load_slides(settings):
    """The deck folder, slide folder name, slide paths and parsed slides; refuses what cannot be carried."""
    deck_dir, folder_name, slides = deck_rules.resolve(settings.deck_dir, settings.source_folder,
                                                       settings.roundtrip or None)
    if not slides:
        raise ExportError(f"演示目录 {deck_dir} 中没有可导出的 SVG 幻灯片")
    if not settings.force:
        findings = blocking_findings(slides, deck_dir)
        if findings:
            raise ExportError("SVG 含无法转为原生对象的内容（%d 处）：%s" % (len(findings), " | ".join(findings[:6])))
    roots = []
    for path in slides:
        try:
            roots.append(sm.parse_file(path))
        except Exception as error:  # noqa: BLE001 - the message names the slide
            raise ExportError(f"{os.path.basename(path)}: XML 无法解析：{error}") from error
    return deck_dir, folder_name, slides, roots


def roundtrip_base(deck_dir):
    source = deck_rules.roundtrip_source(deck_dir)
    if not source:
        return None
    manifest = next((p for p in (os.path.join(deck_dir, "analysis", "roundtrip_manifest.json"),
                                 os.path.join(deck_dir, "roundtrip_manifest.json")) if os.path.isfile(p)), None)
    return RoundtripBase(source, manifest)


class DeckWriter:
    """The package being filled: masters (fresh or kept), then one slide and its notes at a time."""

    def __init__(self, settings, deck_dir, base, size):
        self.settings = settings
        self.deck_dir = deck_dir
        self.base = base
        self.package = pk.Package()
        self.cx, self.cy = base.slide_size() if base else (pk_emu(size[0]), pk_emu(size[1]))
        self.media = Media(self.package)
        # An imported deck's tables came in as table groups so that they go back out as tables, and the
        # round-trip export takes no switch for it.
        self.options = Options(settings.native_objects or bool(base), settings.language, bool(base), deck_dir)
        if base:
            base.copy_into(self.package)
            self.master_part, self.notes_master = None, base.notes_master()
        else:
            self.master_part, self.notes_master = fresh_masters(self.package, self.cx, self.cy, settings.language)
        self.slide_parts = []

    def add_slide(self, number, path, root):
        part = f"ppt/slides/slide{number}.xml"
        shapes = SlideBuilder(path, root, part, self.package, self.media, self.options).build()
        self.package.add(part, slide_xml(shapes), pk.CONTENT_TYPES["slide"])
        layout = self.base.layout_for(os.path.basename(path)) if self.base else "ppt/slideLayouts/slideLayout1.xml"
        self.package.relate(part, "slideLayout", pk.relative_target(part, layout))
        if self.settings.notes is not False:
            self.add_notes(number, part, deck_rules.notes_for(self.deck_dir, path, number))
        self.slide_parts.append(part)

    def add_notes(self, number, part, notes):
        if not notes:
            return
        if self.notes_master is None:
            self.notes_master = add_notes_master(self.package, self.cx, self.cy, self.settings.language)
        notes_part = f"ppt/notesSlides/notesSlide{number}.xml"
        language = self.settings.language
        self.package.add(notes_part, pk.notes_slide_xml(notes, language), pk.CONTENT_TYPES["notesSlide"])
        self.package.relate(notes_part, "notesMaster", pk.relative_target(notes_part, self.notes_master))
        self.package.relate(notes_part, "slide", pk.relative_target(notes_part, part))
        self.package.relate(part, "notesSlide", pk.relative_target(part, notes_part))


def refuse_against_lock(deck_dir, folder_name, slides, roots):
    """A deck whose design is locked (spec_lock.md) is exported only when its pages keep the locked canvas."""
    lock = checker.read_spec_lock(deck_dir)
    canvases = {f"{folder_name}/{os.path.basename(p)}": checker.canvas_of(r) for p, r in zip(slides, roots)}
    errors = [message for severity, message in checker.check_spec_lock(lock, [], canvases) if severity == "error"]
    if errors:
        raise ExportError("页面不符合 spec_lock.md：" + " | ".join(errors[:6]))


def pk_emu(pixels):
    return int(round(pixels * 9525))


def slide_xml(shapes):
    return (pk.XML_HEAD + f'<p:sld xmlns:a="{pk.NS["a"]}" xmlns:r="{pk.NS["r"]}" xmlns:p="{pk.NS["p"]}" '
            f'xmlns:m="{pk.NS["m"]}" xmlns:mc="{pk.NS["mc"]}" xmlns:a14="{pk.NS["a14"]}"><p:cSld><p:spTree>'
            '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>'
            '<a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm>'
            f'</p:grpSpPr>{shapes}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>')


def fresh_masters(package, cx, cy, language):
    east_asian = "Microsoft YaHei" if language.lower().startswith(("zh", "ja", "ko")) else "Arial"
    package.add("ppt/theme/theme1.xml", pk.theme_xml("Zelmar", "Arial", "Arial", east_asian), pk.CONTENT_TYPES["theme"])
    package.add("ppt/slideMasters/slideMaster1.xml", pk.master_xml(cx, cy), pk.CONTENT_TYPES["slideMaster"])
    package.add("ppt/slideLayouts/slideLayout1.xml", pk.layout_xml(), pk.CONTENT_TYPES["slideLayout"])
    package.relate("ppt/slideMasters/slideMaster1.xml", "slideLayout", "../slideLayouts/slideLayout1.xml")
    package.relate("ppt/slideMasters/slideMaster1.xml", "theme", "../theme/theme1.xml")
    package.relate("ppt/slideLayouts/slideLayout1.xml", "slideMaster", "../slideMasters/slideMaster1.xml")
    return "ppt/slideMasters/slideMaster1.xml", None


def add_notes_master(package, cx, cy, language):
    number = 1
    while f"ppt/theme/theme{number}.xml" in package.parts:
        number += 1
    theme = f"ppt/theme/theme{number}.xml"
    east_asian = "Microsoft YaHei" if language.lower().startswith(("zh", "ja", "ko")) else "Arial"
    package.add(theme, pk.theme_xml("Notes", "Arial", "Arial", east_asian), pk.CONTENT_TYPES["theme"])
    part = "ppt/notesMasters/notesMaster1.xml"
    package.add(part, pk.notes_master_xml(cx, cy), pk.CONTENT_TYPES["notesMaster"])
    package.relate(part, "theme", pk.relative_target(part, theme))
    return part


PRESENTATION = "ppt/presentation.xml"


def finish(deck):
    """The package-level parts: document properties and the presentation part with its relationships."""
    package, settings = deck.package, deck.settings
    package.relate("", "officeDocument", PRESENTATION)
    package.relate("", "core", "docProps/core.xml")
    package.relate("", "extended", "docProps/app.xml")
    title = os.path.splitext(os.path.basename(settings.output))[0]
    package.add("docProps/core.xml", pk.core_xml(title, settings.language), pk.CONTENT_TYPES["core"])
    package.add("docProps/app.xml", pk.app_xml(len(deck.slide_parts)), pk.CONTENT_TYPES["extended"])
    if deck.base:
        present_on_kept_masters(deck)
    else:
        present_on_fresh_masters(deck)


def present_on_kept_masters(deck):
    """The source's presentation part, its own relationships kept, with the new slides."""
    package, base, notes_master = deck.package, deck.base, deck.notes_master
    rids = {}

    def rid_of(kind, target):
        if (kind, target) not in rids:
            rids[(kind, target)] = package.relate(PRESENTATION, kind, target)
        return rids[(kind, target)]

    for kind, target in base.kept_presentation_rels():
        rid_of(kind, target)
    slide_rids = [package.relate(PRESENTATION, "slide", pk.relative_target(PRESENTATION, p)) for p in deck.slide_parts]
    xml = base.presentation_xml(slide_rids, rid_of)
    if notes_master and not base.notes_master():
        xml = insert_notes_master(xml, rid_of(pk.REL_TYPES["notesMaster"],
                                              pk.relative_target(PRESENTATION, notes_master)))
    package.add(PRESENTATION, xml, pk.CONTENT_TYPES["presentation"])


def present_on_fresh_masters(deck):
    package = deck.package
    master_rid = package.relate(PRESENTATION, "slideMaster", pk.relative_target(PRESENTATION, deck.master_part))
    slide_rids = [package.relate(PRESENTATION, "slide", pk.relative_target(PRESENTATION, p)) for p in deck.slide_parts]
    package.relate(PRESENTATION, "theme", "theme/theme1.xml")
    notes_rid = (package.relate(PRESENTATION, "notesMaster", pk.relative_target(PRESENTATION, deck.notes_master))
                 if deck.notes_master else None)
    for kind, name, content in (("presProps", "presProps.xml", pk.PRES_PROPS),
                                ("viewProps", "viewProps.xml", pk.VIEW_PROPS),
                                ("tableStyles", "tableStyles.xml", pk.TABLE_STYLES)):
        package.add("ppt/" + name, content, pk.CONTENT_TYPES[kind])
        package.relate(PRESENTATION, kind, name)
    package.add(PRESENTATION, pk.presentation_xml(slide_rids, master_rid, notes_rid, deck.cx, deck.cy),
                pk.CONTENT_TYPES["presentation"])


def insert_notes_master(xml, rid):
    text = xml.decode("utf-8")
    marker = "</p:sldMasterIdLst>"
    return text.replace(marker, marker + f'<p:notesMasterIdLst><p:notesMasterId r:id="{rid}"/></p:notesMasterIdLst>',
                        1).encode("utf-8")
