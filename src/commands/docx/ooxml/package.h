// The guarded door to a Word package's parts. A package is outside data: before anything in it is parsed its
// directory is held against fixed limits, and every part is then read through one reader that counts the bytes that
// actually come out of decompression, so neither a lying size nor a deflate bomb gets further than the limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/zip.h"

namespace orvanta::docx {

inline constexpr uint64_t kMaxEntries = 4096;
inline constexpr uint64_t kMaxEntryBytes = 50ull << 20;
inline constexpr uint64_t kMaxTotalBytes = 150ull << 20;
/// The most reserved for one entry before its bytes arrive.
inline constexpr uint64_t kReadChunkHint = 1ull << 20;

/// Refuses empty and absolute names, NUL bytes and ".." components (at "/" and at "\").
bool is_safe_zip_entry_name(std::string_view name);

/// Checks the directory alone: the entry count, each stored name, each declared size and their sum.
void validate_docx_archive(const ZipReader& archive);

/// The decompressed bytes of the entry of exactly that name, nothing when there is none. `total` counts the bytes
/// returned under one budget and grows only on success.
std::optional<std::string> read_docx_entry_limited(const ZipReader& archive, const std::string& name, uint64_t& total);

/// The same, required to be UTF-8. A leading byte-order mark stays.
std::optional<std::string> read_docx_part_text(const ZipReader& archive, const std::string& name, uint64_t& total);

/// Opens the bytes as a ZIP archive, putting `action` before the archive's own complaint.
ZipReader open_docx_archive(std::string_view bytes, std::string_view action);

}  // namespace orvanta::docx
