/*
 * Tells whether a path names a regular .docx file, and hands such a file to the desktop. Both
 * commands trim the path and apply the same name test, but the first answers an unsuitable path
 * with an empty record, while the second raises a message for each reason.
 */
#include "commands/office/docx_files.h"

#include "base/files.h"
#include "base/text.h"
#include "platform/process.h"

namespace orvanta::office {
namespace {

std::optional<FileInfo> regular_docx(const Path& path) {
  if (path.empty() || !is_docx_path(path)) return std::nullopt;
  const auto info = try_file_info(path);
  return info && info->kind == FileKind::file ? info : std::nullopt;
}

}  // namespace

bool is_docx_path(const Path& path) {
  // The standard library gives ".docx" no stem and an extension of its own; a leading dot opens no extension.
  const std::string name = path.filename().native();
  // The last dot decides: "a.b.DOCX" passes, while ".docx" has its dot at 0 and does not.
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && name != ".." && ascii_lower(name.substr(dot + 1)) == "docx";
}

DocxFileStat office_stat_docx(const std::string& file_path) {
  const auto info = regular_docx(trimmed(file_path));
  if (!info) return {};
  // A negative time is raised to 0 before the cast, which would otherwise wrap it to a huge
  // unsigned number.
  return {.exists = true,
          .size = info->size,
          .modified_ms = static_cast<uint64_t>(std::max<int64_t>(unix_millis(info->modified), 0))};
}

void office_open_external_docx(const std::string& file_path) {
  const Path path = trimmed(file_path);
  if (path.empty()) fail("文件路径为空");
  if (!is_docx_path(path)) fail("仅支持在外部办公软件中打开 .docx 文档");
  const auto info = try_file_info(path);
  if (!info) fail("找不到文件: {}", path);
  if (info->kind != FileKind::file) fail("目标路径不是有效文件");
  attempt("无法调用本机默认 Word 应用打开文件: ", [&] { open_with_default_program(std::filesystem::absolute(path)); });
}

}  // namespace orvanta::office
