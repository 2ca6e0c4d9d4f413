/*
 * Carries out the page's commands on files and folders of the open project. Each one takes the
 * current root, turns the path it was sent into a vetted one inside that root, and only then
 * changes or reads the disk. Commands that change something also refuse the paper versions folder,
 * while reading from it is allowed. Content is written through the atomic writer.
 */
#include "commands/fs/file_commands.h"

#include <fcntl.h>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"

namespace orvanta::fs {
namespace {

void check_text_encoding(const std::optional<std::string>& encoding) {
  // A missing encoding counts as UTF-8, and " UTF8 " passes as well.
  const std::string name = trimmed(encoding.value_or("utf-8"));
  if (equals_ignore_ascii_case(name, "utf-8") || equals_ignore_ascii_case(name, "utf8")) return;
  fail("Unsupported encoding '{}'. Only UTF-8 is supported for text files.", name);
}

Path resolve_for_reading(const ProjectState& state, const Path& path) {
  Path file = resolve_path_within_root(path, current_project_root(state));
  // Resolving accepts a missing tail, so a file that does not exist first fails here.
  if (file_info(file).kind == FileKind::directory) fail("Cannot read directory as file");
  return file;
}

Path resolve_for_writing(const Path& path, const Path& root) {
  Path target = resolve_path_within_root(path, root);
  // Checked on the resolved path, so that a link leading into the versions folder is refused too.
  reject_paper_versions_path(target);
  return target;
}

/// Like `resolve_path_within_root`, except that a link in the last place stays a link.
Path resolve_keeping_link(const Path& path, const Path& root) {
  const Path entry = tidy_path(root / path);
  if (!is_link(entry)) return resolve_path_within_root(path, root);
  // Only the parent has to resolve inside the root; what the link points to is not looked at.
  return resolve_path_within_root(entry.parent_path(), root) / entry.filename();
}

}  // namespace

void create_file(ProjectState& state, const Path& path, const std::optional<std::string>& encoding) {
  const Path root = current_project_root(state);
  check_text_encoding(encoding);
  const Path file = resolve_for_writing(path, root);
  create_dirs(file.parent_path());
  try {
    // O_EXCL makes the test and the creation one step, so an existing file is never opened. The
    // descriptor closes at once and leaves an empty file.
    Descriptor::open(file, O_WRONLY | O_CREAT | O_EXCL);
  } catch (const OsError& error) {
    if (error.code() == EEXIST) fail("File already exists: {}", path);
    throw;
  }
}

void create_directory(ProjectState& state, const Path& path) {
  const Path folder = resolve_for_writing(path, current_project_root(state));
  if (path_exists(folder, Links::keep)) fail("Directory already exists: {}", path);
  create_dirs(folder);
}

std::string read_file(ProjectState& state, const Path& path) { return read_text(resolve_for_reading(state, path)); }

RawBytes read_binary_file(ProjectState& state, const Path& path) {
  return {read_bytes(resolve_for_reading(state, path))};
}

void write_file(ProjectState& state, const Path& path, const std::string& content,
                const std::optional<std::string>& encoding) {
  const Path file = resolve_for_writing(path, current_project_root(state));
  check_text_encoding(encoding);
  write_file_creating_parents(file, content);
}

void write_binary_file(ProjectState& state, const Path& path, const Bytes& bytes) {
  write_file_creating_parents(resolve_for_writing(path, current_project_root(state)), bytes.data);
}

void rename_path(ProjectState& state, const Path& old_path, const Path& new_path) {
  const Path root = current_project_root(state);
  const Path from = resolve_keeping_link(old_path, root);
  const Path to = resolve_path_within_root(new_path, root);
  reject_paper_versions_path(from);
  reject_paper_versions_path(to);
  // The root is resolved again so that both sides of the comparison are in the same canonical
  // form.
  if (from == resolve_path_within_root(root, root)) fail("Access denied: cannot rename project root");
  if (!path_exists(from, Links::keep)) fail("Path not found: {}", old_path);
  try {
    // The rename itself reports a taken name, which leaves no gap between a check and the move.
    rename_no_replace(from, to);
  } catch (const OsError& error) {
    if (error.code() == EEXIST) fail("Path already exists: {}", new_path);
    throw;
  }
}

// The handler covers the whole body and only rewords the refusal of the root; other errors pass
// through unchanged.
void delete_path(ProjectState& state, const Path& path) try {
  const Path target = resolve_unlink_target(path, current_project_root(state));
  reject_paper_versions_path(target);
  // The resolver checks the parent but not whether the last name exists.
  if (!path_exists(target, Links::keep)) fail("Path not found: {}", path);
  remove_tree(target);
} catch (const RootRefused&) {
  fail("Access denied: cannot delete project root");
}

}  // namespace orvanta::fs
