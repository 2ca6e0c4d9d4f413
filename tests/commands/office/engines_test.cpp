#include <gmock/gmock.h>

#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;

// Gives null for an id that is not listed, so a caller that goes on to compare a field fails its
// expectation.
Json engine_with_id(const Json& detection, std::string_view id) {
  for (const Json& engine : detection["engines"].items()) {
    if (engine["id"] == id) return engine;
  }
  return nullptr;
}

TEST(OfficeEngines, WordAndWpsAreListedButOnlyLibreOfficeCanRunHere) {
  TestApp app;
  const StandInPrograms programs;
  const Path soffice = programs.add("soffice", "exit 0");
  const Json detection = app.call("office_detect_engines", {{"forceRefresh", true}});

  EXPECT_EQ(detection["preferred"], "libreoffice");
  EXPECT_EQ(detection["has_pdf_engine"], true);
  EXPECT_EQ(detection["engines"], Json::parse(fmt::format(R"([
    {{"id": "word", "label": "Microsoft Word", "available": false, "path": null, "supports_markup_toggle": true,
      "supports_layout_metadata": true, "supports_field_update": true}},
    {{"id": "wps", "label": "WPS Office", "available": false, "path": null, "supports_markup_toggle": true,
      "supports_layout_metadata": true, "supports_field_update": true}},
    {{"id": "libreoffice", "label": "LibreOffice", "available": true, "path": "{}", "supports_markup_toggle": false,
      "supports_layout_metadata": false, "supports_field_update": false}}])",
                                                          soffice.native())));
}

TEST(OfficeEngines, PathComesFirstAndTheKeptDetectionHoldsUntilARefresh) {
  TestApp app;
  const StandInPrograms programs;
  const Path launcher = programs.add("libreoffice", "exit 0");
  programs.add("wps", "exit 0");
  // Not executable, so not a program.
  put_file(launcher.parent_path() / "soffice", "exit 0");
  EXPECT_EQ(engine_with_id(app.call("office_detect_engines", {{"forceRefresh", true}}), "libreoffice")["path"],
            launcher.native());
  EXPECT_EQ(engine_with_id(app.call("office_detect_engines"), "wps")["available"], false);

  // Now both names can be run. The kept detection goes on naming the launcher, whether the
  // argument is left out or false, and only the forced one below turns to `soffice`, which
  // therefore goes before `libreoffice`.
  const Path soffice = programs.add("soffice", "exit 0");
  EXPECT_EQ(engine_with_id(app.call("office_detect_engines"), "libreoffice")["path"], launcher.native());
  EXPECT_EQ(engine_with_id(app.call("office_detect_engines", {{"forceRefresh", false}}), "libreoffice")["path"],
            launcher.native());
  EXPECT_EQ(engine_with_id(app.call("office_detect_engines", {{"forceRefresh", true}}), "libreoffice")["path"],
            soffice.native());

  // With nothing to find on PATH, the search falls back to a fixed installation folder.
  const ScopedEnv no_programs("PATH", "/nonexistent");
  EXPECT_EQ(engine_with_id(app.call("office_detect_engines", {{"forceRefresh", true}}), "libreoffice")["path"],
            "/usr/lib/libreoffice/program/soffice");
  // A text is not taken for a boolean, and the error names the argument at fault.
  EXPECT_THAT(app.error("office_detect_engines", {{"forceRefresh", "yes"}}), HasSubstr("invalid args `forceRefresh`"));
}

}  // namespace
}  // namespace orvanta::test
