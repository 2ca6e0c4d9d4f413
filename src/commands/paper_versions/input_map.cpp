/*
 * Turns paths into slash-joined keys relative to a root and gathers the files they name in a map,
 * which later drives the copying. A file gets in only if both the path as written and the file it
 * resolves to give a clean key. The map thus ties the name a document uses to the real file behind
 * it. Copying resolves that file against the root once more before reading it.
 */
#include "commands/paper_versions/input_map.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/manuscript_checks/paths.h"

namespace orvanta::paper_versions {
namespace {

using manuscript_checks::existing_file_in_workspace;

bool is_plain_name(std::string_view name) {
  return !name.starts_with('.') && name.find_first_of("\\:") == name.npos && is_valid_utf8(name);
}

std::optional<Path> add_file(InputMap& inputs, const Path& root, const Path& path) {
  const auto file = existing_file_in_workspace(root, path);
  // A plainly named link may resolve to a hidden file, so the resolved path has to pass the key
  // rules as well as the path itself.
  if (!file || !clean_relative_path(root, *file)) return std::nullopt;
  const auto key = clean_relative_path(root, path);
  if (!key) return std::nullopt;
  inputs[*key] = *file;
  return root / *key;
}

}  // namespace

std::optional<std::string> clean_relative_path(const Path& root, const Path& path) {
  std::vector<std::string> names;
  for (const Path& component : relative_to(path, root).value_or("")) {
    // "a/../b.tex" gives "b.tex". In "../b.tex" there is no name left to drop, so ".." falls
    // through to the plain-name test, which refuses its leading dot.
    if (component == ".." && !names.empty()) {
      names.pop_back();
    } else if (is_plain_name(component.native())) {
      names.push_back(component);
    } else {
      return std::nullopt;
    }
  }
  if (names.empty()) return std::nullopt;
  return join(names, "/");
}

std::optional<Path> add_paper_input(InputMap& inputs, const Path& root, const Path& path, std::string_view extension) {
  if (!extension.empty() && !path.has_extension()) {
    // "intro" with extension "tex" is looked up as "intro.tex" first, and as "intro" only if that
    // can't be entered.
    if (auto added = add_file(inputs, root, with_extension(path, extension))) return added;
  }
  return add_file(inputs, root, path);
}

InputMap aux_files_beside(const InputMap& inputs, const Path& root) {
  InputMap found;
  for (const auto& [key, file] : inputs) {
    // The result is ignored on purpose: a .tex file with no .aux beside it just adds nothing.
    if (key.ends_with(".tex")) add_file(found, root, root / with_extension(key, "aux"));
  }
  return found;
}

void copy_inputs(const InputMap& inputs, const Path& root, const Path& folder,
                 std::string (*failure)(const std::string& key)) {
  for (const auto& [key, file] : inputs) {
    const Path source = fs::resolve_path_within_root(file, root);
    const Path copy = folder / key;
    attempt(failure(key), [&] {
      create_dirs(copy.parent_path());
      copy_regular_file(source, copy);
    });
  }
}

}  // namespace orvanta::paper_versions
