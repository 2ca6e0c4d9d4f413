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
    pass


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
        for element, _ in rules.walk(root):
            for finding in rules.element_findings(element, ids, path, deck_dir):
                if finding.blocking:
                    lines.append(f"{os.path.basename(path)}: {finding.message()}")
    return lines


def slide_size(root):
    values = sm.numbers(root.get("viewBox"))
    if len(values) == 4 and values[2] > 0 and values[3] > 0:
        return values[2], values[3]
    return sm.length(root.get("width"), 1280.0), sm.length(root.get("height"), 720.0)


def export(settings):
    deck_dir, folder_name, slides = deck_rules.resolve(settings.deck_dir, settings.source_folder,
                                                       settings.roundtrip or None)
    if not slides:
        raise ExportError(f"演示目录 {deck_dir} 中没有可导出的 SVG 幻灯片")
    if not settings.force:
        findings = blocking_findings(slides, deck_dir)
        if findings:
            raise ExportError("SVG 含无法转为原生对象的内容（%d 处）：%s" % (len(findings), " | ".join(findings[:6])))
    package = pk.Package()
    base = None
    if settings.roundtrip:
        source = deck_rules.roundtrip_source(deck_dir)
        if source:
            manifest = next((p for p in (os.path.join(deck_dir, "analysis", "roundtrip_manifest.json"),
                                         os.path.join(deck_dir, "roundtrip_manifest.json")) if os.path.isfile(p)), None)
            base = RoundtripBase(source, manifest)
    roots = []
    for path in slides:
        try:
            roots.append(sm.parse_file(path))
        except Exception as error:  # noqa: BLE001 - the message names the slide
            raise ExportError(f"{os.path.basename(path)}: XML 无法解析：{error}") from error
    if not settings.force and not settings.quick and not settings.roundtrip:
        refuse_against_lock(deck_dir, folder_name, slides, roots)
    width, height = slide_size(roots[0])
    cx, cy = base.slide_size() if base else (pk_emu(width), pk_emu(height))
    media = Media(package)
    options = Options(settings.native_objects, settings.language, bool(base), deck_dir)
    if base:
        base.copy_into(package)
        master_part = None
        notes_master = base.notes_master()
    else:
        master_part, notes_master = fresh_masters(package, cx, cy, settings.language)
    want_notes = settings.notes is not False
    slide_parts = []
    for number, (path, root) in enumerate(zip(slides, roots), start=1):
        part = f"ppt/slides/slide{number}.xml"
        builder = SlideBuilder(path, root, part, package, media, options)
        shapes = builder.build()
        package.add(part, slide_xml(shapes), pk.CONTENT_TYPES["slide"])
        layout = base.layout_for(os.path.basename(path)) if base else "ppt/slideLayouts/slideLayout1.xml"
        package.relate(part, "slideLayout", pk.relative_target(part, layout))
        notes = deck_rules.notes_for(deck_dir, path, number) if want_notes else []
        if notes:
            if notes_master is None:
                notes_master = add_notes_master(package, cx, cy, settings.language)
            notes_part = f"ppt/notesSlides/notesSlide{number}.xml"
            package.add(notes_part, pk.notes_slide_xml(notes, settings.language), pk.CONTENT_TYPES["notesSlide"])
            package.relate(notes_part, "notesMaster", pk.relative_target(notes_part, notes_master))
            package.relate(notes_part, "slide", pk.relative_target(notes_part, part))
            package.relate(part, "notesSlide", pk.relative_target(part, notes_part))
        slide_parts.append(part)
    finish(package, base, slide_parts, master_part, notes_master, cx, cy, settings, slides)
    package.write(settings.output)
    return len(slide_parts)


def refuse_against_lock(deck_dir, folder_name, slides, roots):
    """A deck written to a spec lock is exported only when its pages keep the locked canvas."""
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


def finish(package, base, slide_parts, master_part, notes_master, cx, cy, settings, slides):
    presentation = "ppt/presentation.xml"
    package.relate("", "officeDocument", presentation)
    package.relate("", "core", "docProps/core.xml")
    package.relate("", "extended", "docProps/app.xml")
    title = os.path.splitext(os.path.basename(settings.output))[0]
    package.add("docProps/core.xml", pk.core_xml(title, settings.language), pk.CONTENT_TYPES["core"])
    package.add("docProps/app.xml", pk.app_xml(len(slide_parts)), pk.CONTENT_TYPES["extended"])
    if base:
        rids = {}

        def rid_of(kind, target):
            key = (kind, target)
            if key not in rids:
                rids[key] = package.relate(presentation, kind, target)
            return rids[key]

        for kind, target in base.kept_presentation_rels():
            rid_of(kind, target)
        if notes_master and not base.notes_master():
            rid_of(pk.REL_TYPES["notesMaster"], pk.relative_target(presentation, notes_master))
        slide_rids = [package.relate(presentation, "slide", pk.relative_target(presentation, p)) for p in slide_parts]
        xml = base.presentation_xml(slide_rids, rid_of)
        if notes_master and not base.notes_master():
            xml = insert_notes_master(xml, rid_of(pk.REL_TYPES["notesMaster"],
                                                  pk.relative_target(presentation, notes_master)))
        package.add(presentation, xml, pk.CONTENT_TYPES["presentation"])
        return
    master_rid = package.relate(presentation, "slideMaster", pk.relative_target(presentation, master_part))
    slide_rids = [package.relate(presentation, "slide", pk.relative_target(presentation, p)) for p in slide_parts]
    package.relate(presentation, "theme", "theme/theme1.xml")
    notes_rid = package.relate(presentation, "notesMaster", pk.relative_target(presentation, notes_master)) \
        if notes_master else None
    for kind, name, content in (("presProps", "presProps.xml", pk.PRES_PROPS),
                                ("viewProps", "viewProps.xml", pk.VIEW_PROPS),
                                ("tableStyles", "tableStyles.xml", pk.TABLE_STYLES)):
        package.add("ppt/" + name, content, pk.CONTENT_TYPES[kind])
        package.relate(presentation, kind, name)
    package.add(presentation, pk.presentation_xml(slide_rids, master_rid, notes_rid, cx, cy),
                pk.CONTENT_TYPES["presentation"])


def insert_notes_master(xml, rid):
    text = xml.decode("utf-8")
    marker = "</p:sldMasterIdLst>"
    return text.replace(marker, marker + f'<p:notesMasterIdLst><p:notesMasterId r:id="{rid}"/></p:notesMasterIdLst>',
                        1).encode("utf-8")
