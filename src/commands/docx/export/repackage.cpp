#include "commands/docx/export/repackage.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/error.h"
#include "commands/docx/ooxml/package.h"

namespace orvanta::docx {
namespace {

std::string short_name(std::string_view name) { return std::string(name.substr(name.rfind('/') + 1)); }

/// The entries in the original's order, each copied unless a part replaces it, then the parts it lacked.
template <class Writer>
std::string write_back(Writer& writer, const ZipReader& archive, std::vector<PackagePart>& parts,
                       std::string_view finish_action) {
  std::vector<bool> written(parts.size(), false);
  for (size_t i = 0; i < archive.size(); ++i) {
    const ZipEntry entry = attempt("读取原 DOCX 条目失败: ", [&] { return archive.entry(i); });
    if (!is_safe_zip_entry_name(entry.name)) continue;
    const auto found = std::ranges::find(parts, entry.name, &PackagePart::name);
    if (found == parts.end()) {
      attempt(fmt::format("原位保留 OOXML 组件 {} 失败: ", entry.name), [&] { writer.copy(archive, i); });
      continue;
    }
    attempt(fmt::format("写入补丁 {} 失败: ", short_name(entry.name)), [&] { writer.add(entry.name, found->bytes); });
    written[static_cast<size_t>(found - parts.begin())] = true;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    if (written[i]) continue;
    attempt(fmt::format("创建 {} 失败: ", short_name(parts[i].name)),
            [&] { writer.add(parts[i].name, parts[i].bytes); });
  }
  return attempt(finish_action, [&] { return writer.finish(); });
}

/// The two writers under one face: our own for an original it can take, the library's for any other.
struct OwnWriter {
  ZipRewriter rewriter;
  void copy(const ZipReader&, size_t index) { rewriter.copy(index); }
  void add(const std::string& name, std::string_view content) { rewriter.add(name, content); }
  std::string finish() { return rewriter.finish(); }
};

struct LibraryWriter {
  ZipWriter writer;
  void copy(const ZipReader& archive, size_t index) { writer.copy_raw(archive, index); }
  void add(const std::string& name, std::string_view content) { writer.add_in_pieces(name, content); }
  std::string finish() { return writer.finish(); }
};

/// Our own writer when it reads the directory as the library does, entry for entry.
std::optional<ZipRewriter> own_rewriter(const ZipReader& archive) {
  auto rewriter = ZipRewriter::for_original(archive.bytes());
  if (!rewriter || rewriter->size() != archive.size()) return std::nullopt;
  for (size_t i = 0; i < archive.size(); ++i) {
    const auto entry = if_possible([&] { return archive.entry(i); });
    if (!entry || entry->name != rewriter->name(i)) return std::nullopt;
  }
  return rewriter;
}

}  // namespace

std::string repackage(const ZipReader& archive, std::vector<PackagePart> parts, std::string_view finish_action) {
  if (auto rewriter = own_rewriter(archive)) {
    OwnWriter writer{std::move(*rewriter)};
    return write_back(writer, archive, parts, finish_action);
  }
  LibraryWriter writer;
  return write_back(writer, archive, parts, finish_action);
}

}  // namespace orvanta::docx
