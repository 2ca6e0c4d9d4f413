/*
 * Reads the parts of a ZIP package under size limits. The directory check refuses a package early
 * on its declared sizes, and each read then counts the bytes that decompression really yields. A
 * package is opened, its directory validated, and its parts read by name, with one running total
 * passed from read to read so that a single budget spans them.
 */
#include "commands/docx/ooxml/package.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"

namespace orvanta::docx {
namespace {

/// Stops a stream that runs past its budget; caught at once by the reader below.
struct BudgetExceeded {};

bool has_parent_component(std::string_view name) {
  return std::ranges::any_of(split_at_any(name, "/\\"), [](std::string_view part) { return part == ".."; });
}

// Returns at most `allowance` + 1 bytes; the extra byte tells the caller that the entry was
// longer, since running over is no error here. With an allowance of 10 and a first piece of 64
// bytes, `room` is 11, so 11 bytes are kept and the exception ends the decompression.
std::string read_capped(const ZipReader& archive, size_t index, const ZipEntry& entry, const std::string& name,
                        uint64_t allowance) {
  std::string bytes;
  bytes.reserve(std::min({allowance, entry.declared_size, kReadChunkHint}));
  try {
    archive.read(index, [&](std::string_view piece) {
      // This cannot wrap below zero, because a piece that carried the size past the allowance has
      // already thrown.
      const uint64_t room = allowance + 1 - bytes.size();
      bytes.append(piece.substr(0, std::min<uint64_t>(room, piece.size())));
      if (bytes.size() > allowance) throw BudgetExceeded{};
    });
  } catch (const BudgetExceeded&) {
  } catch (const ZipEntryUnopenable& error) {
    fail("读取 DOCX 条目 {} 失败: {}", name, error.what());
  } catch (const Error& error) {
    fail("解压 DOCX 条目 {} 失败: {}", name, error.what());
  }
  return bytes;
}

}  // namespace

bool is_safe_zip_entry_name(std::string_view name) {
  if (name.empty() || name.starts_with('/') || name.starts_with('\\')) return false;
  return !contains(name, '\0') && !has_parent_component(name);
}

void validate_docx_archive(const ZipReader& archive) {
  if (archive.size() > kMaxEntries) fail("DOCX 压缩包条目数量过多 ({} > {})", archive.size(), kMaxEntries);
  uint64_t declared = 0;
  for (size_t index = 0; index < archive.size(); ++index) {
    const ZipEntry entry = attempt("读取 DOCX 压缩目录失败: ", [&] { return archive.entry(index); });
    if (!is_safe_zip_entry_name(entry.name)) fail("检测到非法 DOCX ZIP 条目路径: {}", entry.name);
    if (entry.declared_size > kMaxEntryBytes) fail("DOCX 内部文件过大 ({}: {} bytes)", entry.name, entry.declared_size);
    // The sum cannot overflow: each size has passed the entry limit, and the loop fails as soon as
    // the sum passes the total.
    declared += entry.declared_size;
    if (declared > kMaxTotalBytes) fail("DOCX 解压总大小超过安全上限 (150MB)");
  }
}

std::optional<std::string> read_docx_entry_limited(const ZipReader& archive, const std::string& name, uint64_t& total) {
  if (!is_safe_zip_entry_name(name)) fail("非法 ZIP 条目名称: {}", name);
  const auto index = archive.find(name);
  if (!index) return std::nullopt;
  const ZipEntry entry = attempt(fmt::format("读取 DOCX 条目 {} 失败: ", name), [&] { return archive.entry(*index); });
  if (entry.declared_size > kMaxEntryBytes) fail("DOCX 条目 {} 超过大小限制", name);
  // With 149 MiB already counted the allowance is 1 MiB, so a longer entry comes back one byte
  // over and fails the total check below. With nothing counted it is 50 MiB, and the entry check
  // fails first. A spent budget gives 0, which still lets an empty entry through.
  const uint64_t allowance = std::min(total >= kMaxTotalBytes ? 0 : kMaxTotalBytes - total, kMaxEntryBytes);
  std::string bytes = read_capped(archive, *index, entry, name, allowance);
  if (bytes.size() > kMaxEntryBytes) fail("DOCX 条目 {} 实际解压体积超出上限", name);
  const uint64_t grown = total > UINT64_MAX - bytes.size() ? UINT64_MAX : total + bytes.size();
  if (grown > kMaxTotalBytes) fail("DOCX 累计解压体积超过安全上限 ({} > {} bytes)", grown, kMaxTotalBytes);
  total = grown;
  return bytes;
}

std::optional<std::string> read_docx_part_text(const ZipReader& archive, const std::string& name, uint64_t& total) {
  auto bytes = read_docx_entry_limited(archive, name, total);
  if (!bytes) return bytes;
  if (const auto offset = first_invalid_utf8(*bytes)) {
    fail("DOCX XML 编码不是有效 UTF-8 ({}): invalid utf-8 sequence at byte {}", name, *offset);
  }
  return bytes;
}

ZipReader open_docx_archive(std::string_view bytes, std::string_view action) {
  return attempt(action, [&] { return ZipReader(bytes); });
}

}  // namespace orvanta::docx
