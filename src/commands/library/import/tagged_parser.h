// Reads the two tagged export formats: RIS ("TI  - ...") and EndNote ("%T ..."), which Chinese databases also write.
// It never fails: a line without a tag continues the field before it.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

enum class TaggedFormat { ris, enw };
ORVANTA_ENUM(TaggedFormat, ris, enw)

struct TaggedExport {
  TaggedFormat format;
  std::vector<LibraryPaperInput> papers;
  /// Records without a title.
  size_t skipped = 0;
};

/// The hint "ris", "enw" or "endnote" decides the format; otherwise the text does.
TaggedExport parse_tagged_export(std::string_view text, std::string_view format_hint);

}  // namespace orvanta::library
