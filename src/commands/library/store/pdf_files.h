// The library's own copies of PDFs. They lie in one folder under names that begin with a UUID, and nothing outside that
// folder is ever deleted, whatever a paper's record names.
#pragma once

#include <string_view>

#include "base/path.h"

namespace orvanta::library {

/// Copies a user's file in and returns the copy's canonical path.
Path store_pdf_copy(const Path& source);

/// The same for a download. The folder must exist.
Path store_pdf_bytes(std::string_view bytes);

/// Does nothing for a path outside the folder, and reports no failure.
void remove_stored_pdf(const Path& file);

}  // namespace orvanta::library
