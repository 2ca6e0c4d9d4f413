/*
 * Turns a request's file path or base64 field into the bytes of a Word package. A path that is not
 * blank must pass the extension and folder checks before it is read, and it wins over base64 sent
 * along with it. Paths for writing go through the same resolver, which then tests for a folder
 * instead of a missing file.
 */
#include "commands/docx/frame.h"

#include "base/crypto.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/external_path.h"

namespace orvanta::docx {
namespace {

// Looks only at the part after the last slash, so a dot in a folder name does not count.
// `a/Report.DOCX` passes; a file named just `.docx` does not, because its dot comes first.
bool has_docx_extension(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') == path.npos ? 0 : path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot != name.npos && dot != 0 && equals_ignore_ascii_case(name.substr(dot + 1), "docx");
}

}  // namespace

Path resolve_docx_path_in_scope(App& app, const fs::ProjectState& project, std::string_view path, PathUse use) {
  const std::string trimmed_path = trimmed(path);
  if (!has_docx_extension(trimmed_path)) fail("Access denied: only .docx files are permitted");
  Path resolved = fs::authorize_external_path(Path(trimmed_path), fs::authorized_roots(project), app.fs_scope());
  // Both tests look at the resolved path, while the messages quote the path as it was asked for.
  if (use == PathUse::read && !is_file(resolved)) fail("DOCX file not found: {}", trimmed_path);
  if (use == PathUse::write && is_dir(resolved)) {
    fail("Target DOCX path is a directory: {}", trimmed_path);
  }
  return resolved;
}

std::string load_docx_input(const std::optional<Path>& path, const std::optional<std::string>& base64) {
  if (path) return attempt("读取 .docx 文件失败: ", [&] { return read_bytes(*path); });
  if (!base64 || is_blank(*base64)) fail("Missing file_path or docx_base64");
  return attempt("解码 docx_base64 失败: ", [&] { return base64_decode(trim(*base64)); });
}

std::string read_docx_request(App& app, const fs::ProjectState& project, const std::optional<std::string>& file_path,
                              const std::optional<std::string>& base64) {
  std::optional<Path> path;
  // A path that is refused ends the request here; base64 is not tried in its place.
  if (file_path && !is_blank(*file_path)) path = resolve_docx_path_in_scope(app, project, *file_path, PathUse::read);
  return load_docx_input(path, base64);
}

}  // namespace orvanta::docx
