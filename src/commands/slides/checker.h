// The converter's own checks as the engine runs them: the quality checker over a deck's slides with its report read
// back, the formula pre-compilation, the count of per-slide notes, and what a written .pptx holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/path.h"

namespace orvanta::slides {

struct CheckerFindings {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  /// By the slide's file name.
  std::map<std::string, std::vector<std::string>> file_errors;
  std::map<std::string, std::vector<std::string>> file_warnings;
  /// In the order the report lists them, for the export's final check.
  std::vector<std::pair<std::string, std::string>> error_lines;
  uint64_t blocking_count = 0;
  uint64_t formula_count = 0;
};

/// The checker's arguments for a deck whose slides are in `folder`.
std::vector<std::string> checker_arguments(const Path& skill, const Path& deck, std::string_view folder);

/// The report is removed before the run, so a report that is read is this run's.
CheckerFindings run_quality_checker(const std::string& python, const Path& skill, const Path& deck,
                                    std::string_view folder);

CheckerFindings read_checker_report(const Json& report);

/// Never fails: what goes wrong comes back as a remark.
std::vector<std::string> precompile_formulas(const std::string& python, const Path& skill, const Path& deck,
                                             const std::vector<Path>& slides);

uint64_t count_slide_notes(const Path& deck);

struct PackageCounts {
  uint64_t size_bytes = 0;
  uint64_t slide_count = 0;
  uint64_t media_count = 0;
  uint64_t omml_equation_count = 0;
};

/// Fails with the ZIP reader's reason when the file is no readable package.
PackageCounts inspect_pptx_package(const Path& pptx);

}  // namespace orvanta::slides
