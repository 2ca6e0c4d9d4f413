// The one way a changed package is written back: every entry of the original in its stored order, copied raw unless
// a new text replaces it, then the parts the original lacked. Only the replaced and added entries are compressed
// afresh, a large one in pieces at once, so a part nobody touched keeps its stored bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/zip.h"

namespace orvanta::docx {

struct PackagePart {
  std::string name;
  std::string bytes;
};

/// `parts` replace the entries of the same name, or follow the original's entries in their order when it has none.
/// `finish_action` is put before the library's complaint when the archive cannot be finished.
std::string repackage(const ZipReader& archive, std::vector<PackagePart> parts, std::string_view finish_action);

}  // namespace orvanta::docx
