#include "commands/docx/export/repackage.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/error.h"
#include "commands/docx/ooxml/package.h"

namespace orvanta::docx {
namespace {

std::string short_name(std::string_view name) { return std::string(name.substr(name.rfind('/') + 1)); }

}  // namespace

std::string repackage(const ZipReader& archive, std::vector<PackagePart> parts, std::string_view finish_action) {
  ZipWriter writer;
  std::vector<bool> written(parts.size(), false);
  for (size_t i = 0; i < archive.size(); ++i) {
    const ZipEntry entry = attempt("读取原 DOCX 条目失败: ", [&] { return archive.entry(i); });
    if (!is_safe_zip_entry_name(entry.name)) continue;
    const auto found = std::ranges::find(parts, entry.name, &PackagePart::name);
    if (found == parts.end()) {
      attempt(fmt::format("原位保留 OOXML 组件 {} 失败: ", entry.name), [&] { writer.copy_raw(archive, i); });
      continue;
    }
    attempt(fmt::format("写入补丁 {} 失败: ", short_name(entry.name)),
            [&] { writer.add_in_pieces(entry.name, found->bytes); });
    written[static_cast<size_t>(found - parts.begin())] = true;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    if (written[i]) continue;
    attempt(fmt::format("创建 {} 失败: ", short_name(parts[i].name)),
            [&] { writer.add_in_pieces(parts[i].name, parts[i].bytes); });
  }
  return attempt(finish_action, [&] { return writer.finish(); });
}

}  // namespace orvanta::docx
