// Lays a Word document out as a PDF proof with an installed office suite, so that the preview shows the pages as that
// suite would print them. The engines are tried in order, preferred one first; each failure is kept as an attempt.
// Finished renders are answered again from memory.
#pragma once

#include "base/record.h"
#include "commands/office/state.h"

namespace orvanta::office {

inline constexpr size_t kMaxDocxBytes = 80 * 1024 * 1024;

struct OfficeRenderResult {
  bool ok = false;
  std::optional<std::string> engine;
  std::optional<std::string> engine_label;
  std::optional<std::string> pdf_base64;
  uint64_t byte_length = 0;
  bool cached = false;
  uint64_t elapsed_ms = 0;
  bool include_markup = false;
  /// Page layout as Word and WPS report it; LibreOffice reports none, so it stays null here.
  Json metadata;
  std::vector<std::string> attempts;
  std::optional<std::string> error;
};
ORVANTA_RECORD(OfficeRenderResult, snake_case, ok, engine, engine_label, pdf_base64, byte_length, cached, elapsed_ms,
               include_markup, metadata, attempts, error)

/// Fails only on a document that cannot be rendered at all; a failure of the engines is an answer with `ok` false.
OfficeRenderResult office_render_docx_pdf(OfficeEngineState& state, const std::string& docx_base64,
                                          std::optional<bool> include_markup,
                                          std::optional<std::string> preferred_engine,
                                          std::optional<bool> update_fields);

}  // namespace orvanta::office
