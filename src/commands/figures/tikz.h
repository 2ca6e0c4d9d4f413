// The agent's TikZ drawings as figures: the code wrapped in a standalone document, compiled by a TeX engine of this
// machine in a private folder, and kept as a cropped PDF with a PNG preview. A broken drawing answers with the log's
// diagnostics, so the agent can mend it.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/json.h"

namespace orvanta::figures {

struct TikzDocument {
  std::string code;
  std::vector<std::string> packages;
  /// Nothing gives the default set; names that are all refused give no library line.
  std::optional<std::vector<std::string>> libraries;
  bool cjk = false;
  bool pgfplots = false;
  double border_pt = 4;
  std::string preamble_extra;
};

/// Code that is a whole document already stays as it is, trimmed.
std::string standalone_tikz_document(const TikzDocument& document);

/// The flag when given, else whether the code draws an axis or a plot.
bool tikz_needs_pgfplots(std::optional<bool> flag, std::string_view code);
/// Whether the text holds a character of the common CJK ideographs.
bool has_cjk_ideograph(std::string_view text);

/// The agent's `nerith_compile_tikz`. A compile that ran and failed is a result with `success` false.
Json compile_tikz(const std::string& workspace_dir, const Json& arguments, std::stop_token stop = {});

}  // namespace orvanta::figures
