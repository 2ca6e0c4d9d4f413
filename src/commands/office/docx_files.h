// The two file commands of the Word preview: whether a .docx is there, and opening one in the user's own program.
// Neither keeps to the project: the path is the user's, as the preview shows it.
#pragma once

#include "base/record.h"

namespace orvanta::office {

struct DocxFileStat {
  bool exists = false;
  uint64_t size = 0;
  /// Milliseconds since 1970; 0 for a time before.
  uint64_t modified_ms = 0;
};
ORVANTA_RECORD(DocxFileStat, snake_case, exists, size, modified_ms)

/// True when the last component's extension is "docx" in any letter case; ".docx" alone has none.
bool is_docx_path(const Path& path);

/// Never fails: anything that is not a readable .docx file reads as missing.
DocxFileStat office_stat_docx(const std::string& file_path);

/// Hands the file to the desktop and returns without waiting for the program it starts.
void office_open_external_docx(const std::string& file_path);

}  // namespace orvanta::office
