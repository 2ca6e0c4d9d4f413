#include "base/embedded.h"
#include "platform/process.h"
#include "support/driver.h"
#include "support/report.h"

namespace orvanta {
EmbeddedFiles docx_bench_files();
}

namespace orvanta::bench {
namespace {

/// The thesis-sized document of bench/docx/make_long_document.py, written into `folder`.
Path long_document(const Path& folder) {
  const Path script = folder / "make_long_document.py";
  write_bytes(script, *find_embedded(docx_bench_files(), "make_long_document.py"));
  const Path document = folder / "long.docx";
  const auto result = run_process({.program = "python3", .args = {script.native(), document.native()}});
  if (!result.success()) fail("the long document could not be made: {}", result.err);
  return document;
}

void import_time() {
  test::TestApp app;
  const Path document = long_document(app.open_project());
  report({.name = "docx_import_ooxml, 300 pages with 80 pictures",
          .ours = command_millis(app, "docx_import_ooxml", {{"filePath", document.native()}}),
          .comparison = "pandoc -f docx -t json",
          .theirs = median_millis(3,
                                  [&] {
                                    run_process({.program = "pandoc", .args = {"-f", "docx", "-t", "json", document}});
                                  }),
          .target = 0.1});
}

void import_memory() {
  const test::TempProfile profile;
  const Path document = long_document(profile.home());
  test::Driver driver;
  driver.call("set_project_path", {{"path", profile.home()}});
  const double before = driver.peak_megabytes();
  driver.call("docx_import_ooxml", {{"filePath", document.native()}});
  report({.name = "docx_import_ooxml, 300 pages: peak memory",
          .ours = driver.peak_megabytes() - before,
          .comparison = "4 times the package",
          .theirs = 4 * static_cast<double>(file_info(document).size) / 1e6,
          .target = 1,
          .unit = "MB"});
}

}  // namespace

void run_benchmarks() {
  import_time();
  import_memory();
}

}  // namespace orvanta::bench
