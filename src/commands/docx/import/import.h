// The Word import: a package's body as an editor document, with the document's title and the inspection report
// that says what the editor could not take.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/zip.h"

#include "base/json.h"
#include "commands/docx/inspection.h"

namespace orvanta::docx {

struct DocxImportResult {
  bool ok = true;
  std::string title;
  Json doc;
  OoxmlInspection inspection;
  std::optional<std::string> error;
};

/// Throws `Error` with the inspection's message for a damaged package, or the import's own.
DocxImportResult import_docx(std::string_view bytes);

struct ImportedBlocks {
  Json doc;
  /// For each block of the document, a list counting as its items and a quote as its paragraph, the position of
  /// the body's child element it was made from, counting every child element.
  std::vector<size_t> origins;
};

/// What the import makes of an already parsed main document, and where each block came from.
ImportedBlocks import_body_blocks(const ZipReader& archive, const XmlElement& root);

/// The reply, its members in the order above. It takes the document over rather than copying its pictures.
Json import_reply(DocxImportResult result);

}  // namespace orvanta::docx
