// The two readers of SVG text over files that another program's test suite wrote: the figure layout check and the
// slide scan. Neither may fail, and each may find only what the file really holds.
#include <gmock/gmock.h>

#include "base/embedded.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/slides/scan.h"
#include "commands/svg/layout_check.h"

namespace orvanta {

EmbeddedFiles svg_corpus();

namespace {

struct CorpusCase {
  std::string_view file;
  /// The texts the layout check measures: those along a path are left out, since it does not follow paths.
  uint64_t texts;
  /// The codes of its findings, in order. Two texts at one place overlap: the suite draws one to cover the other.
  std::string_view layout_findings;
  size_t broken_images;
  size_t remote_images;
  uint64_t real_images;
};

// The files name their pictures as the suite's folders hold them, so those beside a slide are missing here.
constexpr CorpusCase kCorpus[] = {
    {"painting-stroke-dasharray-0-n-with-butt-caps", 0, "", 0, 0, 0},
    {"shapes-rect-em-values", 0, "", 0, 0, 0},
    {"structure-image-embedded-png", 0, "", 0, 0, 1},
    {"structure-image-embedded-svg-with-text", 0, "", 0, 0, 1},
    {"structure-image-external-png", 0, "", 1, 0, 0},
    {"structure-image-recursive-1", 0, "", 1, 0, 0},
    {"structure-image-url-to-png", 0, "", 0, 1, 0},
    {"structure-style-attribute-selector", 0, "", 0, 0, 0},
    {"structure-style-combined-selectors", 0, "", 0, 0, 0},
    {"structure-style-external-CSS", 0, "", 0, 0, 0},
    {"structure-style-style-inside-CDATA", 0, "", 0, 0, 0},
    {"structure-svg-attribute-value-via-ENTITY-reference", 0, "", 0, 0, 0},
    {"structure-svg-deeply-nested-svg", 0, "", 0, 0, 0},
    {"structure-svg-elements-via-ENTITY-reference-1", 0, "", 0, 0, 0},
    {"structure-switch-non-SVG-child", 0, "", 0, 0, 0},
    {"structure-transform-direct-transform", 0, "", 0, 0, 0},
    {"structure-transform-empty", 0, "", 0, 0, 0},
    {"structure-use-cSS-rules", 0, "", 0, 0, 0},
    {"text-font-family-double-quoted", 1, "", 0, 0, 0},
    {"text-font-size-em-nested-and-mixed", 1, "", 0, 0, 0},
    {"text-letter-spacing-1mm", 1, "", 0, 0, 0},
    {"text-text-anchor-coordinates-list", 2, "SVG_TEXT_OVERLAP", 0, 0, 0},
    {"text-text-anchor-end-on-text", 1, "", 0, 0, 0},
    {"text-text-bidi-reordering", 1, "", 0, 0, 0},
    {"text-text-compound-emojis", 1, "", 0, 0, 0},
    {"text-text-dx-and-dy-with-multiple-values", 1, "", 0, 0, 0},
    {"text-text-escaped-text-1", 2, "SVG_TEXT_OVERLAP", 0, 0, 0},
    {"text-textPath-closed-path", 0, "", 0, 0, 0},
    {"text-tspan-mixed-font-size", 1, "", 0, 0, 0},
    {"text-tspan-mixed-xml-space-1", 2, "SVG_TEXT_OVERLAP", 0, 0, 0},
    {"text-writing-mode-inheritance", 1, "", 0, 0, 0},
};

std::string codes_of(const Json& report) {
  std::vector<std::string> codes;
  for (const Json& issue : report["issues"].items()) codes.push_back(issue["code"].text());
  return join(codes, " ");
}

TEST(SvgCorpus, EachFileIsReadWithNoFindingItDoesNotHold) {
  size_t files = 0;
  for (const EmbeddedFile& file : svg_corpus()) files += file.path.ends_with(".svg");
  EXPECT_EQ(files, std::size(kCorpus)) << "every file of the corpus has a row";
  const TempDir deck;
  for (const CorpusCase& item : kCorpus) {
    const std::string_view svg = *find_embedded(svg_corpus(), fmt::format("svg-corpus/resvg-{}.svg", item.file));
    const Json report = svg::diagnose_svg_layout(svg, {200, 200});
    EXPECT_EQ(report["text_count"], item.texts) << item.file;
    EXPECT_EQ(codes_of(report), item.layout_findings) << item.file;
    EXPECT_EQ(report["passed"], item.layout_findings.empty()) << item.file;

    const slides::SlideSvgScan scan = slides::scan_slide_svg(svg, deck.path() / "svg_output/01.svg", deck.path());
    EXPECT_EQ(scan.broken_images.size(), item.broken_images) << item.file;
    EXPECT_EQ(scan.remote_images.size(), item.remote_images) << item.file;
    EXPECT_EQ(scan.real_image_count, item.real_images) << item.file;
    // None of the files holds mathematics or a key figure.
    EXPECT_THAT(scan.raw_math, testing::IsEmpty()) << item.file;
    EXPECT_THAT(scan.kpi_numbers, testing::IsEmpty()) << item.file;
  }
}

}  // namespace
}  // namespace orvanta
