// Downloads an open-access PDF and has pdftotext read it. The addresses come from outside services, so every hop must
// be https and pass the guard against private hosts before it is connected to.
#pragma once

#include "commands/literature/sources/client.h"

namespace orvanta::literature {

/// Anything shorter is a cover page, an error page or a scan without a text layer.
inline constexpr size_t kMinFulltextChars = 601;

struct PdfText {
  std::string text;
  /// After redirects.
  std::string url;
};

/// The first of the first four addresses that yields a text. Nothing is requested when pdftotext does not run.
std::optional<PdfText> try_open_access_pdfs(const LiteratureClient& client, std::vector<std::string> addresses);

}  // namespace orvanta::literature
