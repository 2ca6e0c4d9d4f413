/*
 * Compares the listing of a project of 50,000 files with find, and the peak memory of a 20 MB
 * binary write with a fixed allowance of 300 MB.
 */
#include "base/crypto.h"
#include "base/files.h"
#include "platform/process.h"
#include "support/driver.h"
#include "support/report.h"

namespace orvanta::bench {
namespace {

void file_tree() {
  test::TestApp app;
  const Path root = app.open_project();
  // Each chapter folder holds 50 files and each part 20 chapters, so the tree has 50 parts and
  // 1,000 chapters. File 1234 becomes part1/chapter24/1234.tex.
  for (int i = 0; i < 50'000; ++i) test::put_file(root / fmt::format("part{}/chapter{}/{}.tex", i / 1000, i / 50, i));
  report({.name = "get_file_tree, 50,000 files",
          .ours = command_millis(app, "get_file_tree", {{"dir", "."}}),
          .comparison = "find",
          .theirs = median_millis(9, [&] { run_process({.program = "find", .args = {root}}); }),
          .target = 3});
}

void binary_write() {
  const test::TempProfile profile;
  // The home folder itself is refused as a project.
  const Path project = profile.home() / "project";
  create_dirs(project);
  test::Driver driver;
  driver.call("set_project_path", {{"path", project}});
  driver.call("write_binary_file", {{"path", "data.bin"}, {"bytes", Bytes{random_bytes(20'000'000)}}});
  // The whole peak counts here, with start-up and the request itself included; no earlier reading
  // is taken off.
  report({.name = "write_binary_file, 20 MB: peak memory",
          .ours = driver.peak_megabytes(),
          .comparison = "the allowance",
          .theirs = 300,
          .target = 1,
          .unit = "MB"});
}

}  // namespace

void run_benchmarks() {
  file_tree();
  binary_write();
}

}  // namespace orvanta::bench
