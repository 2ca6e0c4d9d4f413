/*
 * Checks figure rendering to PDF, raster and TIFF, and the checker that looks for layout trouble
 * in SVG text. SVG strings built in memory go through render_svg_outputs or diagnose_svg_layout,
 * and results are read from the returned struct or report. Where the bytes themselves matter, they
 * are written to a temporary folder and read by pdftotext, pdffonts, tiffinfo or convert, so those
 * programs must be installed. Error messages are compared by their beginning where a library's own
 * reason follows.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/text.h"
#include "commands/svg/layout_check.h"
#include "commands/svg/outputs.h"
#include "commands/svg/tiff.h"
#include "platform/process.h"
#include "support/test_app.h"

namespace orvanta::svg {
namespace {

using testing::HasSubstr;

// The first argument is pasted into the root tag as raw attributes. The layout tests pass an empty
// one and give the canvas size separately, so there the size comes from the caller and not from
// the drawing.
std::string drawing(std::string_view size, std::string_view content = "") {
  return fmt::format("<svg xmlns='http://www.w3.org/2000/svg' {}>{}</svg>", size, content);
}

/// What a command-line tool says of a file.
std::string describe(std::string_view program, std::string_view bytes, std::string_view suffix) {
  // The folder lasts only for this call, so the tool must finish with the file before the function
  // returns. Only the tool's output is handed back; a tool that fails shows up as a missing
  // substring in the caller.
  const TempDir folder;
  const Path file = folder.path() / fmt::format("figure{}", suffix);
  write_bytes(file, bytes);
  return run_process({.program = std::string(program), .args = {file.native()}}).out;
}

TEST(FigureOutputs, SizeTheRasterByResolutionWithinItsBounds) {
  // Pixels are CSS pixels times dpi / 96, rounded: 400 × 300 / 96 = 1250 and 300 × 300 / 96 =
  // 937.5, hence 938. A longer side beyond 8192 is brought down to it: 2000×1000 at 600 dpi would
  // be 12500×6250 and becomes 8192×4096. At 72 dpi a 1×1 drawing would be 0.75 pixels, yet it
  // still gets one. The last row expects a height of 3 where plain proportion gives about 0.8, so
  // very flat figures do not follow the ratio alone.
  const std::tuple<std::string, uint32_t, uint32_t, uint32_t> cases[] = {
      {"width='400' height='300'", 300, 1250, 938}, {"width='2000' height='1000'", 600, 8192, 4096},
      {"width='20000' height='10'", 72, 8192, 4},   {"width='1' height='1'", 72, 1, 1},
      {"width='100000' height='10'", 72, 8192, 3},
  };
  for (const auto& [size, dpi, width, height] : cases) {
    const SvgRenderOutput output = render_svg_outputs(drawing(size), {.dpi = dpi});
    EXPECT_EQ(std::pair(output.raster_width, output.raster_height), std::pair(width, height)) << size;
  }
}

TEST(FigureOutputs, RefuseWhatCannotBeAFigureBeforeDrawing) {
  // The first text is more than 8 MiB only with the blanks on both sides counted, which shows that
  // the limit applies before any trimming. The root tag is matched by case, so <SVG is not found.
  // A tag that is found but never closed gets as far as the XML parser, whose reason follows the
  // prefix. A width of 0.4 is refused too, so being above zero is not enough.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(8 * 1024 * 1024 - 100, ' ') + drawing("width='9' height='9'") + std::string(100, ' '),
       "SVG 内容超过 8 MB 上限"},
      {"<SVG width='9' height='9'></SVG>", "无效 SVG：未找到 <svg 根标签"},
      {"<svg width='9'", "解析 SVG 失败（请检查 XML 闭合与属性语法）: "},
      {drawing("width='0.4' height='9'"), "SVG 尺寸无效（width/height 或 viewBox 必须大于 0）"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_THAT(test::error_of([&] { render_svg_outputs(text, {}); }), testing::StartsWith(message));
  }
  // Blank lines around the root are accepted, so text pasted with stray newlines still renders.
  EXPECT_NO_THROW(render_svg_outputs("\n\n" + drawing("width='9' height='9'") + "\n", {}));
}

TEST(FigureOutputs, KeepTextAsTextInThePdfAndComposeTheTiffOverWhite) {
  const std::string svg = drawing("width='200' height='100'",
                                  "<rect width='100' height='100' fill='black' fill-opacity='0.5'/>"
                                  "<text x='110' y='50' font-family='DejaVu Sans' font-size='14'>Live words</text>");
  // The TIFF is dereferenced below without a check, so export_tiff has to be set here.
  const SvgRenderOutput output = render_svg_outputs(svg, {.dpi = 300, .export_tiff = true, .transparent = true});
  EXPECT_TRUE(output.pdf.starts_with("%PDF-"));
  const TempDir folder;
  write_bytes(folder.path() / "f.pdf", output.pdf);
  EXPECT_THAT(run_process({.program = "pdftotext", .args = {"f.pdf", "-"}, .cwd = folder.path()}).out,
              HasSubstr("Live words"));
  // pdffonts prints yes or no in its columns for embedded, subset and Unicode-mapped fonts.
  // Finding a yes needs at least one font in the PDF, which outlined text would not leave there.
  EXPECT_THAT(run_process({.program = "pdffonts", .args = {"f.pdf"}, .cwd = folder.path()}).out, HasSubstr("yes"));
  const std::string info = describe("tiffinfo", *output.tiff, ".tiff");
  EXPECT_THAT(info, HasSubstr("Resolution: 300, 300 pixels/inch"));
  EXPECT_THAT(info, HasSubstr("LZW"));
  // 200×100 at 300 dpi is 625 by 312.5, and the half pixel rounds up to 313.
  EXPECT_THAT(info, HasSubstr("Image Width: 625 Image Length: 313"));
}

TEST(Tiff, MixesAHalfCoveredPixelWithWhiteAndRefusesShortPixels) {
  // The length 6 is given because the pixels hold zero bytes; built from the literal alone, the
  // string would end after three. Two RGB pixels need exactly 2 × 1 × 3 = 6 bytes, so the five of
  // the next refusal are one short.
  const std::string tiff = encode_rgb_tiff(2, 1, std::string("\x7f\x7f\x7f\x00\x00\x00", 6), 300);
  EXPECT_TRUE(tiff.starts_with("II*"));
  EXPECT_THAT(test::error_of([] { encode_rgb_tiff(2, 1, "abcde", 300); }),
              testing::StartsWith("写入 TIFF 像素数据失败: "));
  EXPECT_THAT(test::error_of([] { encode_rgb_tiff(0, 1, "", 300); }), testing::StartsWith("创建 LZW TIFF 图像失败: "));
  // At 96 dpi one CSS pixel is one raster pixel. An opacity of 0.502 gives an alpha of 128 out of
  // 255, and black mixed with white at that alpha leaves 255 - 128 = 127 in each channel. The TIFF
  // must show this although the raster was asked to be transparent.
  const SvgRenderOutput output = render_svg_outputs(
      drawing("width='1' height='1'", "<rect width='1' height='1' fill='black' fill-opacity='0.502'/>"),
      {.dpi = 96, .export_tiff = true, .transparent = true});
  const TempDir folder;
  write_bytes(folder.path() / "f.tiff", *output.tiff);
  run_process({.program = "convert", .args = {"f.tiff", "f.txt"}, .cwd = folder.path()});
  EXPECT_THAT(read_bytes(folder.path() / "f.txt"), HasSubstr("(127,127,127)"));
}

// Keeps the order and the repeats of the report, so a finding made twice fails a comparison with a
// list that names it once.
Json codes_of(const Json& report) {
  Json codes = Json::array();
  for (const Json& found : report["issues"].items()) codes.push_back(found["code"]);
  return codes;
}

TEST(LayoutCheck, FindsEachKindOfTroubleAndNothingOnACleanFigure) {
  // Each troubled figure must yield its own code and no other. In the outside case the text is
  // centred on x = 10, so half of its width passes the left edge. In the overflow case the group's
  // transform turns the 30-wide box into one from x = 100 to 160 and doubles the font to 24, so
  // text and box have to be compared after the same transform.
  const std::tuple<std::string, Size, std::vector<std::string>> cases[] = {
      {drawing("", "<rect width='1000' height='800'/><text x='10' y='40' font-size='20'>Clean</text>"),
       {1000, 800},
       {}},
      {drawing("", "<foreignObject/><text x='10' y='20'>Label</text>"), {400, 300}, {"FOREIGN_OBJECT_PRESENT"}},
      {drawing("", "<text x='10' y='20' font-size='12'>Tiny</text>"), {1600, 900}, {"SVG_TINY_FONT"}},
      {drawing("", "<text x='50' y='50'>Input</text><text x='50' y='50'>Output</text>"),
       {400, 300},
       {"SVG_TEXT_OVERLAP"}},
      {drawing("", "<text x='10' y='50' text-anchor='middle' font-size='20'>Far too wide</text>"),
       {400, 300},
       {"SVG_TEXT_OUTSIDE_VIEWBOX"}},
      {drawing("",
               "<g transform='translate(100,50) scale(2)'><rect width='30' height='20'/>"
               "<text x='15' y='14' font-size='12' text-anchor='middle'>An overflowing label</text></g>"),
       {400, 300},
       {"SVG_TEXT_OVERFLOW_BOX"}},
  };
  for (const auto& [text, canvas, codes] : cases) {
    const Json report = diagnose_svg_layout(text, canvas);
    EXPECT_EQ(codes_of(report), Json(codes)) << text;
    EXPECT_EQ(report["passed"].as_bool(), codes.empty());
  }
  // The font size is judged relative to the canvas: 12 units on one 1600 wide come to about 3.9
  // pt, and the message quotes the same figure. A drawing without text has no smallest font, so
  // the field then holds an empty Json value and not zero.
  const Json tiny = diagnose_svg_layout(drawing("", "<text font-size='12'>Tiny</text>"), {1600, 900});
  EXPECT_EQ(tiny["min_effective_font_pt"], 3.9);
  EXPECT_THAT(tiny["issues"][0]["message"].text(), HasSubstr("约 3.9 pt"));
  EXPECT_EQ(diagnose_svg_layout(drawing(""), {10, 10})["min_effective_font_pt"], Json());
}

TEST(LayoutCheck, CapsItsFindingsAndReadsWhatComesBeforeAnXmlError) {
  std::string pile;
  // Six texts on one spot make 6 × 5 / 2 = 15 overlapping pairs, yet only four findings may be
  // reported.
  for (int i = 0; i < 6; ++i) pile += "<text x='50' y='50'>Overlapping words</text>";
  EXPECT_EQ(diagnose_svg_layout(drawing("", pile), {400, 300})["issue_count"], 4);
  // The mismatched end tag stops the XML parser after the label, and what was read up to there is
  // still counted and judged. The quoted label is shortened to its first 27 characters and an
  // ellipsis.
  const Json cut =
      diagnose_svg_layout("<svg><text x='-50' y='5'>A label of forty characters, or nearly</text><g></x>", {400, 300});
  EXPECT_EQ(cut["text_count"], 1);
  EXPECT_EQ(cut["issues"][0]["elements"][0], "A label of forty characters…");
}

TEST(LayoutCheck, EstimatesWidthsByKindOfCharacter) {
  // Widths are a sum of per-character factors times the font size: 2.94 × 12 = 35.28 for the
  // first. The Chinese character takes three bytes in UTF-8 but counts once, as 1.02, so the text
  // must be walked by characters.
  EXPECT_DOUBLE_EQ(estimate_text_width("Input", 12), 12 * (0.7 + 0.56 + 0.56 + 0.56 + 0.56));
  EXPECT_DOUBLE_EQ(estimate_text_width("图 i", 10), 10 * (1.02 + 0.3 + 0.3));
}

}  // namespace
}  // namespace orvanta::svg
