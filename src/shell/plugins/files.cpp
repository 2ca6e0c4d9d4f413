// Reading and writing by the page itself, inside the open project and what the user has chosen in a dialog.
#include "base/files.h"
#include "base/text.h"
#include "shell/plugins/groups.h"
#include "shell/plugins/plugins.h"

namespace orvanta::plugins {
namespace {

struct ListedEntry {
  std::string name;
  bool is_directory;
  bool is_file;
  bool is_symlink;
};
ORVANTA_RECORD(ListedEntry, camel_case, name, is_directory, is_file, is_symlink)

Path in_scope(App& app, const Path& path) {
  if (const auto resolved = app.fs_scope().resolve(path)) return *resolved;
  fail("forbidden path: {}", path);
}

bool exists(App& app, const Path& path) { return path_exists(in_scope(app, path)); }

void mkdir(App& app, const Path& path) { create_dirs(in_scope(app, path)); }

std::vector<ListedEntry> read_dir(App& app, const Path& path) {
  std::vector<ListedEntry> entries;
  for (const auto& [name, kind] : list_dir(in_scope(app, path))) {
    entries.push_back({name, kind == FileKind::directory, kind == FileKind::file, kind == FileKind::link});
  }
  return entries;
}

RawBytes read_file(App& app, const Path& path) { return {read_bytes(in_scope(app, path))}; }

/// Exports of other programs often begin with a byte-order mark, which is no part of the text.
std::string read_text_file(App& app, const Path& path) {
  const std::string bytes = read_bytes(in_scope(app, path));
  return to_valid_utf8(strip_prefix(bytes, "\xEF\xBB\xBF").value_or(bytes));
}

void write_text_file(App& app, Workspace& workspace, const Path& path, const std::string& text) {
  workspace.write_file(in_scope(app, path), text);
}

void write_file(App& app, Workspace& workspace, const Path& path, const Bytes& bytes) {
  write_text_file(app, workspace, path, bytes.data);
}

}  // namespace

void register_files(CommandTable& table) {
  table.add("plugin:fs|exists", exists, {"path"});
  table.add("plugin:fs|mkdir", mkdir, {"path"});
  table.add("plugin:fs|read_dir", read_dir, {"path"});
  table.add("plugin:fs|read_file", read_file, {"path"});
  table.add("plugin:fs|read_text_file", read_text_file, {"path"});
  table.add("plugin:fs|write_file", write_file, {"path", "data"});
  table.add("plugin:fs|write_text_file", write_text_file, {"path", "data"});
}

}  // namespace orvanta::plugins
