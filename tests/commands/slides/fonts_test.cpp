#include <gmock/gmock.h>

#include "commands/svg/fonts.h"
#include "commands/svg/leaves.h"

namespace orvanta::test {
namespace {

/// The ink width of one line of text in that family, drawn with the installed fonts and our aliases.
double width_in(std::string_view family, std::string_view text) {
  const std::string source = fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"><text x="10" y="100" font-size="32" )"
      R"(font-family="{}">{}</text></svg>)",
      family, text);
  svg::MeasurableSvg measurable = svg::prepare_measurable_svg(source, ".");
  const svg::UseFonts fonts(*svg::FontSet::installed());
  const svg::Document document = svg::Document::parse(measurable.text);
  svg::measure_leaves(document, {1280, 720}, measurable.leaves);
  return measurable.leaves.at(0).box.width();
}

TEST(SlideFonts, TheFacesSlidesNameDrawWithTheirInstalledStandIns) {
  for (const auto& [named, stand_in, text] : {std::tuple{"Arial", "Liberation Sans", "Gravitational waves"},
                                              {"Times New Roman", "Liberation Serif", "Gravitational waves"},
                                              {"Microsoft YaHei", "Noto Sans CJK SC", "引力波探测"},
                                              {"SimHei", "Noto Sans CJK SC", "引力波探测"},
                                              {"SimSun", "Noto Serif CJK SC", "引力波探测"}}) {
    const double width = width_in(named, text);
    EXPECT_GT(width, 0) << named;
    EXPECT_DOUBLE_EQ(width, width_in(stand_in, text)) << named;
  }
  // The wider face that a missing alias would fall back to measures otherwise.
  EXPECT_NE(width_in("Arial", "Gravitational waves"), width_in("DejaVu Sans", "Gravitational waves"));
}

}  // namespace
}  // namespace orvanta::test
