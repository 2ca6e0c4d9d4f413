/*
 * Checks the layer that parses an SVG into a Document, draws it on a Canvas and gives the pixels
 * out as RGBA or PNG. A document is parsed once and may be drawn several times at different canvas
 * sizes, with or without a background. Small drawings are compared pixel by pixel in memory, while
 * PNG files are decoded by Pillow in a Python process and compared with the canvas's own RGBA
 * bytes. Parsing and drawing report bad input by throwing, and the tests look for telling parts of
 * the message.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "commands/svg/raster.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::svg {
namespace {

// With empty attributes the root has neither size nor viewBox, which is the fallback case of the
// size test.
std::string drawing(std::string_view attributes, std::string_view content = "") {
  return fmt::format("<svg xmlns='http://www.w3.org/2000/svg' {}>{}</svg>", attributes, content);
}

TEST(SvgDocument, TakesItsSizeFromItsAttributesThenItsViewBox) {
  // Absolute units are converted at 96 pixels to the inch, so 1in by 2in is 96 by 192. The viewBox
  // counts where width and height are absent, and with none of them the size is 100 by 100.
  const std::pair<std::string, std::pair<double, double>> cases[] = {
      {drawing("width='40' height='30'"), {40, 30}},
      {drawing("width='1in' height='2in'"), {96, 192}},
      {drawing("viewBox='0 0 1280 720'"), {1280, 720}},
      {drawing(""), {100, 100}},
  };
  for (const auto& [text, expected] : cases) {
    const Size size = Document::parse(text).size();
    EXPECT_EQ(std::pair(size.width, size.height), expected) << text;
  }
}

TEST(SvgDocument, RefusesWhatLibrsvgCannotReadWithItsReason) {
  // A lone 0xFF byte can never occur in UTF-8, so the message has to name the encoding. For the
  // cut-off tag the wording belongs to the library, and only some reason is required.
  EXPECT_THAT(test::error_of([] { Document::parse("\xFF"); }), testing::HasSubstr("UTF-8"));
  EXPECT_THAT(test::error_of([] { Document::parse("<svg"); }), testing::Not(testing::IsEmpty()));
}

TEST(SvgRaster, GivesStraightAlphaInRgbaOrder) {
  const auto document = Document::parse(
      drawing("width='2' height='1'", "<rect width='1' height='1' fill='#ff8000' fill-opacity='0.5'/>"));
  const Raster raster = Canvas::draw(document, {.canvas = {2, 1}}).rgba();
  ASSERT_EQ(raster.rgba.size(), 8u);
  // Straight alpha keeps the full red of 255 at half opacity; premultiplied pixels would show
  // about 128 there. Green and alpha get a small range because converting back from premultiplied
  // 8-bit values loses a little to rounding. The untouched second pixel is zero in all four
  // channels.
  EXPECT_THAT(std::vector(raster.rgba.begin(), raster.rgba.begin() + 4),
              testing::ElementsAre(255, testing::AllOf(testing::Ge(126), testing::Le(130)), 0,
                                   testing::AllOf(testing::Ge(127), testing::Le(128))));
  EXPECT_THAT(std::vector(raster.rgba.begin() + 4, raster.rgba.end()), testing::ElementsAre(0, 0, 0, 0));
}

TEST(SvgRaster, ScalesToTheCanvasOnItsBackground) {
  const auto document = Document::parse(drawing("viewBox='0 0 10 10'", "<rect x='5' width='5' height='10'/>"));
  // The square viewBox is stretched to the 4×2 canvas: its right half, x from 5 to 10, covers
  // columns 2 and 3. A fit that kept the proportions would fill only the two middle columns and
  // leave column 3 white.
  const Raster raster = Canvas::draw(document, {.canvas = {4, 2}, .background = Rgb{1, 1, 1}}).rgba();
  // Reads from the first row only, since the index leaves out the row offset.
  const auto pixel = [&](int x) { return std::vector(&raster.rgba[x * 4], &raster.rgba[x * 4 + 4]); };
  EXPECT_THAT(pixel(0), testing::ElementsAre(255, 255, 255, 255));
  EXPECT_THAT(pixel(3), testing::ElementsAre(0, 0, 0, 255));
  EXPECT_TRUE(Canvas::draw(document, {.canvas = {4, 2}}).png().starts_with("\x89PNG"));
  EXPECT_THAT(test::error_of([&] { Canvas::draw(document, {.canvas = {0, 2}}); }), testing::HasSubstr("0×2"));
}

// Pillow reads back what the strips make: a canvas tall enough for several, with half-covered pixels at their edges,
// and one of a single row.
TEST(SvgRaster, ItsPngHoldsEveryPixelOfTheCanvas) {
  const auto document = Document::parse(drawing(
      "viewBox='0 0 300 1000'",
      "<circle cx='150' cy='500' r='420' fill='#2060c0' fill-opacity='0.6'/><path d='M0 0 L300 1000' stroke='#e04020'/>"
      "<text x='20' y='130' font-size='40'>Strip</text>"));
  for (const auto& [width, height] : {std::pair(300, 1000), {3, 1}}) {
    // With a background the PNG must have no alpha channel, which Pillow reports as mode RGB;
    // without one it must be RGBA.
    for (const auto& [background, mode] : {std::pair(std::optional(Rgb{}), "RGB"), {std::nullopt, "RGBA"}}) {
      const Canvas canvas = Canvas::draw(
          document, {.canvas = {static_cast<double>(width), static_cast<double>(height)}, .background = background});
      const TempDir folder;
      test::put_file(folder.path() / "canvas.png", canvas.png());
      const Raster raster = canvas.rgba();
      test::put_file(folder.path() / "canvas.rgba", std::string(raster.rgba.begin(), raster.rgba.end()));
      // Pillow opens files lazily, so load() forces the whole image to be decoded and damaged data
      // to be noticed. The script prints the largest difference of any byte. Because zip() stops
      // at the shorter input, unequal lengths are reported as -1 instead of passing unseen.
      const std::string compared = test::output_of(
          "/usr/bin/python3",
          {"-c",
           "from PIL import Image\n"
           "image = Image.open('canvas.png'); image.load()\n"
           "ours = image.convert('RGBA').tobytes(); theirs = open('canvas.rgba', 'rb').read()\n"
           "print(image.mode, image.size, max(abs(a - b) for a, b in zip(ours, theirs)) if len(ours) == "
           "len(theirs) else -1)"},
          folder.path());
      // A difference of 0 means the PNG and rgba() agree exactly, half-covered edge pixels
      // included.
      EXPECT_EQ(compared, fmt::format("{} ({}, {}) 0\n", mode, width, height));
    }
  }
}

}  // namespace
}  // namespace orvanta::svg
