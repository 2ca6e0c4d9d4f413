/*
 * Exercises the steps a slide deck passes through: its folder is resolved, its slides are listed
 * and their pictures mirrored, each SVG is scanned, and the pages are audited, tiled into a
 * contact sheet, checked and named for export. Tests that touch the disk build their own small
 * deck in a temporary folder, so they share no state and can run in any order. The scan tests work
 * on markup put together in memory, and the audits on hand-made facts and boxes. Several expected
 * values are exact messages or scores, so a change of wording or weight in the code under test
 * shows up here.
 */
#include <gmock/gmock.h>

#include "base/clock.h"
#include "base/files.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/deck_dir.h"
#include "commands/slides/audit.h"
#include "commands/slides/checker.h"
#include "commands/slides/contact_sheet.h"
#include "commands/slides/deck.h"
#include "commands/slides/export.h"
#include "commands/slides/render.h"
#include "commands/slides/runtime.h"
#include "commands/slides/scan.h"
#include "support/checks.h"

namespace orvanta::test {
namespace {

using slides::scan_slide_svg;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// The body is placed in a 1280 by 720 page, so a rect or image of that size in a test covers the
// whole slide.
std::string svg(std::string_view body) {
  return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720">{}</svg>)", body);
}

TEST(DeckDir, CleansTheFolderAndRefusesWhatLeavesTheWorkspace) {
  // Outer spaces, leading "./" parts and a closing slash go, and backslashes become slashes. A
  // lone "." survives as the workspace itself, while "./" further down counts as no folder at all.
  for (const auto& [raw, cleaned] :
       {std::pair{"  ppt-decks\\talk\\ ", "ppt-decks/talk"}, {"./././talk/", "talk"}, {".", "."}, {"C", "C"}}) {
    EXPECT_EQ(fs::normalize_deck_dir(raw), cleaned) << raw;
  }
  // "a..b" is refused although its dots are not a whole path part, and "C:/x" although a plain "C"
  // passes. With as_passed the message repeats the raw argument; the default shows the cleaned
  // one, so " /x/ " is reported as "/x".
  for (const char* raw : {"/talk", "a/../b", "a..b", "C:/x"}) {
    EXPECT_EQ(error_of([&] { fs::normalize_deck_dir(raw, fs::DeckDirEcho::as_passed); }),
              fmt::format("非法 deck_dir 路径: {}", raw));
  }
  EXPECT_EQ(error_of([] { fs::normalize_deck_dir(" /x/ "); }), "非法 deck_dir 路径: /x");
  for (const char* raw : {"", "   ", "./", "././/"}) {
    EXPECT_EQ(error_of([&] { fs::normalize_deck_dir(raw); }), "缺少必填参数 deck_dir（例如 'ppt-decks/my-talk'）");
  }
}

TEST(DeckDir, ALinkOutOfTheWorkspaceIsRefusedBeforeAnyFolderIsMade) {
  const TempDir temp;
  create_dirs(temp.path() / "ws");
  create_dirs(temp.path() / "outside");
  // The link sits inside the workspace but points outside it, so "decks/new-talk" looks harmless
  // as text and is caught only by following the link. The missing outside/new-talk then proves
  // that the refusal came before the folder was made.
  std::filesystem::create_directory_symlink(temp.path() / "outside", temp.path() / "ws/decks");
  EXPECT_FALSE(error_of([&] { slides::resolve_deck_dir(temp.path() / "ws", "decks/new-talk"); }).empty());
  EXPECT_FALSE(path_exists(temp.path() / "outside/new-talk"));
  // Nothing has made this folder yet, so the call has to create it, parents included.
  const auto deck = slides::resolve_deck_dir(temp.path() / "ws", "ppt-decks/talk");
  EXPECT_TRUE(is_dir(deck.path));
  EXPECT_EQ(deck.relative, "ppt-decks/talk");
}

TEST(DeckSlides, ListsVisibleSlidesInNaturalOrderFromTheFirstFolderThatHasThem) {
  const TempDir deck;
  for (const char* name : {"slide_10.svg", "slide_2.svg", "Slide_3.svg", "SLIDE_04.SVG", "_draft.svg", "notes.txt"}) {
    fs::write_file_creating_parents(deck.path() / "slides" / name, "<svg/>");
  }
  // A folder with a slide's ending must not be listed, and the empty svg_output must not be chosen
  // over slides.
  create_dirs(deck.path() / "slides/x.svg");
  create_dirs(deck.path() / "svg_output");
  // In the raw string each pair of backslashes is one backslash after JSON parsing. The entry
  // still hides slides/slide_2.svg once spaces, the leading dot, slashes and letter case are
  // evened out. The number and the empty string hide nothing.
  write_bytes(deck.path() / "deck.json", R"({"hiddenSlides": [" .\\SLIDES\\slide_2.svg ", 3, ""]})");
  const slides::DeckSlides listed = slides::list_deck_slides(deck.path());
  EXPECT_EQ(listed.folder, "slides");
  std::vector<std::string> names;
  for (const Path& slide : listed.slides) names.push_back(slide.filename().native());
  // Numbers are compared by value and case is ignored, giving 3, 04, 10; plain byte order would
  // put SLIDE_04 first. The leading underscore keeps _draft.svg out.
  EXPECT_THAT(names, ElementsAre("Slide_3.svg", "SLIDE_04.SVG", "slide_10.svg"));
  EXPECT_FALSE(slides::is_roundtrip_deck(deck.path()));
  fs::write_file_creating_parents(deck.path() / "sources/source.pptx", "");
  EXPECT_TRUE(slides::is_roundtrip_deck(deck.path()));
  EXPECT_EQ(slides::list_deck_slides(deck.path()).folder, "slides");
}

TEST(DeckSlides, KeepsEarlierLinesOnlyForSlidesNotRenderedAgain) {
  const std::set<std::string> rendered{"P03"};
  EXPECT_TRUE(slides::keep_previous_issue(rendered, "P04 (layout): overflow"));
  // Slide P03 was rendered again, yet this line stays: only the form with a bracket after the page
  // number is replaced. The DECK line below goes although it names no slide.
  EXPECT_TRUE(slides::keep_previous_issue(rendered, "P03: x"));
  EXPECT_FALSE(slides::keep_previous_issue(rendered, "P03 (layout): overflow"));
  EXPECT_FALSE(slides::keep_previous_issue(rendered, "DECK: mixed backgrounds"));
}

TEST(DeckImages, MirrorsBothWaysAndThenCopiesNothing) {
  const TempDir deck;
  fs::write_file_creating_parents(deck.path() / "assets/fig1.png", "one");
  fs::write_file_creating_parents(deck.path() / "assets/FIG2.PNG", "two");
  fs::write_file_creating_parents(deck.path() / "assets/notes.txt", "no");
  fs::write_file_creating_parents(deck.path() / "images/photo.jpg", "three");
  slides::sync_deck_image_folders(deck.path());
  EXPECT_EQ(read_text(deck.path() / "images/fig1.png"), "one");
  EXPECT_EQ(read_text(deck.path() / "images/FIG2.PNG"), "two");
  EXPECT_EQ(read_text(deck.path() / "assets/photo.jpg"), "three");
  EXPECT_FALSE(path_exists(deck.path() / "images/notes.txt"));
  // The second pass finds fig1.png in both folders. An unchanged time shows that it did not write
  // the copy in images back over its source.
  const auto before = file_info(deck.path() / "assets/fig1.png").modified;
  slides::sync_deck_image_folders(deck.path());
  EXPECT_EQ(file_info(deck.path() / "assets/fig1.png").modified, before);
}

TEST(SlideScan, FindsRawMathButNotFileNamesOrFormulaMarkup) {
  struct Case {
    std::string_view text;
    std::vector<std::string> found;
  };
  // A script inside a dollar pair is found twice, once with the dollars and once alone. The
  // reported text starts at the script's base, so E=mc^2 yields mc^2. A one-letter base such as
  // T_max counts as maths, while longer words joined by "_" and names with a file ending do not.
  const Case cases[] = {
      {"We minimise \\alpha\\cdot x", {"\\alpha", "\\cdot"}},
      {"\\foo bar", {}},
      {"$x_i$", {"$x_i$", "x_i"}},
      {"$5 and $10", {}},
      {"E=mc^2", {"mc^2"}},
      {"x^{2n+1}", {"x^{2n+1}"}},
      {"2^^3", {}},
      {"see results_v2.csv", {}},
      {"snake_case and file_name", {}},
      {"T_max", {"T_max"}},
      {"α_max", {"α_max"}},
      {"x_1.5 loss_fn.py", {}},
  };
  for (const Case& c : cases) {
    const auto scan = scan_slide_svg(svg(fmt::format("<text x=\"1\" y=\"2\">{}</text>", c.text)), "s.svg", ".");
    EXPECT_EQ(scan.raw_math, c.found) << c.text;
  }
  const auto marked = scan_slide_svg(
      svg(R"(<text><tspan data-pptx-inline-formula="x_1">x_1</tspan></text><g data-pptx-replace-with="formula">)"
          R"(<text>E=mc^2</text></g><desc>a_b</desc>)"),
      "s.svg", ".");
  EXPECT_THAT(marked.raw_math, IsEmpty());
  // The inline tspan and the replaced group make two formulas, but the signature says eq1, so its
  // eq figure is not the plain count.
  EXPECT_EQ(marked.formula_count, 2u);
  EXPECT_EQ(marked.layout_signature, "img0|tbl0|eq1|craft0|cards0");
}

// Names joined by "_" and groups that open far from their "}" are read once, not once for every "_" among them.
TEST(SlideScan, ALongRunOfScriptsCostsNoMoreThanAShortOne) {
  std::string run;
  for (int i = 0; i < 40'000; ++i) run += "ab_cd.";
  std::string groups;
  for (int i = 0; i < 40'000; ++i) groups += "x_{a ";
  const auto start = Clock::now();
  // In the format string "}}" prints a single brace, so one "}" closes after all 40,000 openings.
  // Searching for it afresh from each opening would take about 40,000 times 100,000 steps, which
  // the time limit is there to catch.
  const auto scan = scan_slide_svg(svg(fmt::format("<text>{}</text><text>{}}}</text>", run, groups)), "s.svg", ".");
  EXPECT_LT(elapsed_since(start), 5s);
  // The list stops at 8 entries however many groups the text opens, and the first comes from the
  // groups, so the run of ab_cd names adds nothing ahead of it.
  EXPECT_EQ(scan.raw_math.size(), 8u);
  EXPECT_THAT(scan.raw_math.front(), StartsWith("x_{a x_{a"));
}

TEST(SlideScan, TellsMissingOnlineAndPresentPictures) {
  const TempDir deck;
  fs::write_file_creating_parents(deck.path() / "assets/fig 1.png", "png");
  create_dirs(deck.path() / "svg_output");
  const Path slide = deck.path() / "svg_output/slide_01.svg";
  // The first link matches "fig 1.png" only after %20 is decoded and the query is cut off, and it
  // is resolved from the slide's own folder. The scheme is matched in either case, and a blank
  // link lands in no list. The local file and the embedded data make the two real images.
  const auto scan = scan_slide_svg(svg(R"(<image href="../assets/fig%201.png?v=2"/><image href="../assets/gone.png"/>)"
                                       R"(<image href="HTTP://x/y.png"/><image href="  "/>)"
                                       R"(<image href="data:image/png;base64,AA" width="1280" height="720"/>)"),
                                   slide, deck.path());
  EXPECT_THAT(scan.broken_images, ElementsAre("../assets/gone.png"));
  EXPECT_THAT(scan.remote_images, ElementsAre("HTTP://x/y.png"));
  EXPECT_EQ(scan.real_image_count, 2u);
  // No dark fill appears in the markup; the embedded image that covers the full page is what
  // counts as a dark background.
  EXPECT_TRUE(scan.dark_background);
}

TEST(SlideScan, CountsThinBarsStacksAndKeyNumbers) {
  const auto bars = scan_slide_svg(svg(R"(<rect width="4" height="120"/><rect width="60" height="3"/>)"
                                       R"(<rect width="200" height="3"/><g data-pptx-slot-kind="chart">)"
                                       R"(<rect width="4" height="120"/></g>)"),
                                   "s.svg", ".");
  EXPECT_EQ(bars.thin_bar_count, 2u);
  EXPECT_EQ(bars.native_chart_table_count, 1u);
  std::string lines;
  // y runs 200, 232, 264, 296, 328, 360: six lines at one x, which make one stack of 6.
  for (int y = 200; y <= 360; y += 32) lines += fmt::format(R"(<text x="80" y="{}" font-size="18">line</text>)", y);
  EXPECT_EQ(scan_slide_svg(svg(lines), "s.svg", ".").longest_text_stack, 6u);
  const auto numbers = scan_slide_svg(svg(R"(<text font-size="48">98.7%</text><text font-size="48">)"
                                          R"(Accuracy 98.7% on test</text><rect width="1280" height="720" )"
                                          R"(fill="#0b1f33"/>)"),
                                      "s.svg", ".");
  // Both texts have the same size and number; only the one that holds nothing else is a key
  // figure.
  EXPECT_THAT(numbers.kpi_numbers, ElementsAre("98.7%"));
  EXPECT_TRUE(numbers.dark_background);
  // A colour name is not a hex value, so the answer is false even for a dark colour.
  EXPECT_FALSE(slides::is_dark_hex_color("navy"));
  EXPECT_FALSE(slides::is_dark_hex_color("#f8fafc"));
}

TEST(SlideAudit, MeasuresCoverageAndScoresWithItsFloor) {
  // Four bytes for each pixel, all 255, make an opaque white page.
  std::vector<uint8_t> white(1280 * 720 * 4, 255);
  const slides::Coverage blank = slides::measure_coverage(white, 1280, 720);
  EXPECT_EQ(blank.ratio, 0.0);
  // 540 is three quarters of 720, so even a blank page does not report its full height as void.
  EXPECT_EQ(blank.bottom_void_px, 540u);
  const slides::SlideSvgScan scan;
  // The facts keep a pointer to the scan, so the scan must outlive them.
  slides::SlideFacts facts{.number = 2, .total = 5, .scan = &scan, .coverage = blank};
  const slides::SlideAudit empty = slides::audit_slide(facts);
  ASSERT_EQ(empty.warnings.size(), 1u);
  EXPECT_THAT(empty.warnings[0], testing::StartsWith("非背景像素仅占 0.0%"));
  EXPECT_EQ(empty.score, 96u - 4 - 4);
  // Each geometry finding costs 24 points: 96 - 3 * 24 = 24. A fourth would bring the score to 0,
  // but it stops at 10.
  facts.geometry_findings = {"a", "b", "c"};
  facts.coverage = {0.5, 0};
  EXPECT_EQ(slides::audit_slide(facts).score, 24u);
  facts.geometry_findings.push_back("d");
  EXPECT_EQ(slides::audit_slide(facts).score, 10u);
}

TEST(SlideAudit, ReportsTheOddBackgroundOfTheBody) {
  std::vector<slides::DeckSlideInfo> deck;
  // Slides 2 and 3 differ from the other four in the last flag, and the message must name exactly
  // those two.
  for (uint64_t n = 1; n <= 6; ++n) deck.push_back({fmt::format("sig{}", n), {}, n, true, n == 2 || n == 3});
  deck[3].dark_background = false;
  const slides::DeckAudit audit = slides::audit_deck(deck, 6, false);
  ASSERT_EQ(audit.blocking_issues.size(), 1u);
  EXPECT_THAT(audit.blocking_issues[0],
              testing::HasSubstr("主体正文为统一浅色底，但第 P02, P03 出现突兀深色/黑色底板"));
  // The same deck with the last argument set gives no blocking issue at all.
  EXPECT_THAT(slides::audit_deck(deck, 6, true).blocking_issues, IsEmpty());
}

TEST(LayoutAudit, FindsClippingTheCoveredTitleAndCollisionsWithinTheirLimits) {
  slides::LayoutBoxes boxes;
  // Boxes are left, top, right, bottom. The first text ends one pixel inside the 1280 edge and is
  // still reported, and 1.4 is printed as 1. The third hangs 50 pixels out on the left but is not
  // listed, so the check has an outer limit as well.
  boxes.texts = {
      {"right", 0, {100, 300, 1279, 320}}, {"corner", 1, {1.4, 1.4, 50, 20}}, {"far", 2, {-50, 400, 10, 420}}};
  const auto clipped = slides::audit_slide_layout(boxes, {1280, 720}, false, false);
  ASSERT_EQ(clipped.size(), 2u);
  EXPECT_THAT(clipped[0], testing::HasSubstr("右越界 x=1279>1280"));
  EXPECT_THAT(clipped[1], testing::HasSubstr("左越界 x=1/上越界 y=1"));
  slides::LayoutBoxes header;
  header.texts = {{"研究背景与动机", 1, {60, 50, 400, 90}}};
  // The bar encloses the title and is painted after it, 2 against 1, so it hides it. With paint
  // order 0 further down it becomes the title's backdrop and is no finding.
  svg::Leaf bar{.kind = svg::Leaf::Kind::shape, .paint_order = 2, .box = {40, 40, 500, 110}};
  header.shapes = {bar};
  EXPECT_THAT(slides::audit_slide_layout(header, {1280, 720}, false, false), testing::SizeIs(1));
  EXPECT_THAT(slides::audit_slide_layout(header, {1280, 720}, true, false), IsEmpty());
  header.shapes[0].paint_order = 0;
  EXPECT_THAT(slides::audit_slide_layout(header, {1280, 720}, false, false), IsEmpty());
}

TEST(ContactSheet, LaysOutTheGridAndFramesBlockingSlides) {
  const svg::Canvas page = svg::Canvas::blank(slides::kThumbnailWidth, slides::kThumbnailHeight, {0, 0, 1});
  // Up to 3 pages use two columns here, 5 and 10 use three. A column adds 438 pixels and a row
  // 254, with 22 over: 10 pages need 4 rows, and 4 * 254 + 22 = 1038.
  for (const auto& [count, width, height] :
       {std::tuple{2, 898, 276}, {3, 898, 530}, {5, 1336, 530}, {10, 1336, 1038}}) {
    const std::vector<slides::ContactSheetItem> items(count, {&page, false});
    const std::string png = slides::compose_contact_sheet(items);
    // A PNG stores its width in bytes 16 to 19 and its height in bytes 20 to 23, high byte first;
    // the low two are enough for these sizes. The casts matter because a signed char would turn
    // the 0x82 of 898 (0x382) negative.
    EXPECT_EQ(static_cast<unsigned char>(png[19]) | static_cast<unsigned char>(png[18]) << 8, width);
    EXPECT_EQ(static_cast<unsigned char>(png[23]) | static_cast<unsigned char>(png[22]) << 8, height);
  }
  EXPECT_EQ(error_of([] { slides::compose_contact_sheet({}); }), "无可用页面合成拼图");
}

TEST(Checker, ReadsTheReportsSeveritiesInMemberOrderAndFilesByName) {
  const Json report = Json::parse(R"({
    "categories": {"blocking": {"count": 3}}, "carrier_receipt": {"native_objects": {"formulas": 2}},
    "project_issues": {"z_fonts": [{"severity": "ERROR", "message": " z "}],
                       "a_layout": [{"severity": "Error ", "message": "a"}, {"message": "b"}, {"severity": "error"}]},
    "files": [{"file": "svg_output/slide_03.svg", "errors": ["", "  ", {"message": "e1"}], "warnings": ["w"]},
              {"file": "svg_output/slide_04.svg", "errors": [" "]}]})");
  const slides::CheckerFindings findings = slides::read_checker_report(report);
  EXPECT_THAT(findings.errors, ElementsAre("z"));
  // "ERROR" matches in any case, but "Error " with its trailing space does not, so that issue
  // becomes a warning, as does one with no severity. The entry without a message is dropped.
  EXPECT_THAT(findings.warnings, ElementsAre("a", "b"));
  EXPECT_THAT(findings.file_errors.at("slide_03.svg"), ElementsAre("e1"));
  // Blank messages are skipped, and a file left with none gets no entry rather than an empty one.
  EXPECT_EQ(findings.file_errors.count("slide_04.svg"), 0u);
  EXPECT_EQ(findings.blocking_count, 3u);
  EXPECT_EQ(findings.formula_count, 2u);
}

TEST(Checker, ArgumentsFollowTheDeckKind) {
  const TempDir deck;
  const Path skill = "/skill";
  const auto args = slides::checker_arguments(skill, deck.path(), "slides");
  EXPECT_EQ(args[1], (deck.path() / "slides").native());
  // The last argument is left out of the comparison; it is the value that follows --json-output.
  EXPECT_THAT(std::vector(args.begin() + 2, args.end() - 1),
              ElementsAre("--quick-generate", "--canonical-authoring", "--stage", "final", "--json", "--json-output"));
  fs::write_file_creating_parents(deck.path() / "roundtrip_manifest.json", "{}");
  const auto roundtrip = slides::checker_arguments(skill, deck.path(), "authoring-svg-flat");
  // The manifest turns the deck into a round trip: the checker gets the deck's root instead of the
  // named folder, and the stage options go.
  EXPECT_THAT(std::vector(roundtrip.begin() + 1, roundtrip.end() - 1),
              ElementsAre(deck.path().native(), "--roundtrip", "--json", "--json-output"));
}

TEST(Export, NamesTheFileAsTheOutputNameTitleOrDeck) {
  const TempDir deck;
  EXPECT_EQ(slides::export_name("  My:Talk?.pptx.pptx ", deck.path()), "My_Talk_");
  // Endings are removed repeatedly and in any case, which leaves nothing here, so the name falls
  // back to "deck".
  EXPECT_EQ(slides::export_name(".PPTX.pptx", deck.path()), "deck");
  EXPECT_EQ(slides::export_name(std::string(100, 'a'), deck.path()), std::string(64, 'a'));
  write_bytes(deck.path() / "deck.json", R"({"title": "  "})");
  EXPECT_EQ(slides::export_name(std::nullopt, deck.path()), "deck");
  write_bytes(deck.path() / "deck.json", R"({"title": " 引力波 "})");
  EXPECT_EQ(slides::export_name("  ", deck.path()), "引力波");
}

TEST(Render, StripsARootPrefixAndEscapesText) {
  EXPECT_EQ(
      slides::strip_svg_namespace_prefix(R"(<ns0:svg xmlns:ns0="http://www.w3.org/2000/svg"><ns0:rect/></ns0:svg>)"),
      R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)");
  EXPECT_EQ(slides::escape_xml_text("a<b & 'c'"), "a&lt;b &amp; &apos;c&apos;");
}

TEST(ConverterSkill, CopiesOnceAndSkipsCompiledCaches) {
  const TempDir temp;
  const Path source = temp.path() / "ppt-master";
  for (const char* file : {"SKILL.md", "LICENSE", "scripts/svg_to_pptx.py", "scripts/__pycache__/x.pyc"}) {
    // Each file holds its own path as content, which fixes the sizes: 8 + 7 + 22 = 37 bytes in 3
    // files, the numbers expected in the fingerprint. The .pyc file is not counted.
    fs::write_file_creating_parents(source / file, file);
  }
  const Path target = temp.path() / "skills/ppt-master";
  slides::copy_ppt_master_skill(source, target);
  EXPECT_TRUE(is_file(target / "scripts/svg_to_pptx.py"));
  EXPECT_FALSE(path_exists(target / "scripts/__pycache__"));
  EXPECT_EQ(read_text(target / ".nerith-sync-stamp"), slides::skill_fingerprint(source));
  EXPECT_THAT(slides::skill_fingerprint(source), testing::HasSubstr("|3|37|"));
  // The source and the stamp still agree at this point, so the second copy must also notice the
  // missing file and not rely on the stamp alone.
  remove_file(target / "LICENSE");
  slides::copy_ppt_master_skill(source, target);
  EXPECT_TRUE(is_file(target / "LICENSE"));
}

}  // namespace
}  // namespace orvanta::test
