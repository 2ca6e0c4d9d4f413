// Fetches a PDF from an address that a user or a literature service supplied. No hop of it may lead to this machine or
// its network, and a paywall's web page or an oversized file is abandoned as early as it shows.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::library {

inline constexpr size_t kMaxPdfBytes = 50 * 1024 * 1024;

std::string download_pdf_guarded(std::string_view url, size_t max_bytes = kMaxPdfBytes);

}  // namespace orvanta::library
