/*
 * Brings a path into canonical form and compares the result with a root or with lists of refused
 * places. Links are resolved in the part that exists, and the missing names are appended as they
 * are. Comparisons that grant access respect letter case, those that refuse ignore it. Callers
 * must go on with the returned path, since the one passed in may still run through links.
 */
#include "commands/fs/path_guard.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

namespace orvanta::fs {
namespace {

// Compared with lowered path components, so entries must be in lower case.
constexpr std::string_view kSensitiveNames[] = {".ssh", ".aws", ".kube", ".gnupg", ".netrc", ".docker"};
constexpr std::string_view kSystemFolders[] = {"/etc",   "/usr",    "/bin",  "/sbin", "/lib", "/lib32",
                                               "/lib64", "/libx32", "/boot", "/proc", "/sys", "/dev"};

void check_texts(std::initializer_list<std::string_view> texts) {
  if (std::ranges::any_of(texts, is_blank)) fail("Invalid path: path cannot be empty");
  if (std::ranges::any_of(texts, [](std::string_view text) { return contains(text, '\0'); })) {
    fail("Invalid path: NUL byte is not allowed");
  }
}

void refuse_parent_components(const Path& path) {
  if (has_parent_component(path)) fail("Access denied: path traversal '..' is not allowed");
}

// Unlike the path, the root must exist in full and be a folder.
Path canonical_root(const Path& path, const Path& root) {
  check_texts({path.native(), root.native()});
  Path canonical = attempt("Invalid root path: ", [&] { return canonical_path(root); });
  if (!is_dir(canonical)) fail("Invalid root path: root is not a directory");
  return canonical;
}

bool entry_exists(const Path& path) {
  try {
    // Keeping links makes a dangling one count as existing. The walk in
    // canonical_with_missing_tail then stops at it and canonical_entry refuses it, instead of
    // passing it on as a name yet to be created.
    file_info(path, Links::keep);
    return true;
  } catch (const OsError& error) {
    if (error.is_not_found()) return false;
    // An entry that cannot be examined, for example for lack of permission, must not pass as
    // missing.
    fail("Invalid path metadata: {}", error.what());
  }
}

Path canonical_entry(const Path& path) {
  try {
    return canonical_path(path);
  } catch (const OsError& error) {
    if (is_link(path)) fail("Access denied: dangling symlink is not allowed");
    fail("Invalid path: {}", error.what());
  }
}

/// Resolves the part of an absolute path that exists and appends the plain names that do not.
Path canonical_with_missing_tail(const Path& path) {
  Path ancestor = tidy_path(path);
  Path tail;
  // With only /p on disk, /p/new/a.txt moves "a.txt" and then "new" into the tail, which ends as
  // "new/a.txt" with /p as the ancestor.
  while (!entry_exists(ancestor)) {
    if (!ancestor.has_filename()) fail("Invalid path: no existing ancestor directory");
    // In the tail it would be appended unresolved and could climb out after the check.
    if (ancestor.filename() == "..") fail("Access denied: path traversal '..' is not allowed in non-existent path");
    tail = tail.empty() ? ancestor.filename() : ancestor.filename() / tail;
    ancestor = ancestor.parent_path();
  }
  ancestor = canonical_entry(ancestor);
  if (tail.empty()) return ancestor;
  // Names can only be added below a folder, not below a file.
  if (!is_dir(ancestor)) fail("Invalid path: ancestor is not a directory");
  return ancestor / tail;
}

bool is_same_ignoring_case(const Path& a, const Path& b) { return path_is_within(a, b) && path_is_within(b, a); }

}  // namespace

Path resolve_path_within_root(const Path& path, const Path& root) {
  const Path base = canonical_root(path, root);
  // An absolute path takes the place of the base in this join, so it passes only if it already
  // lies inside.
  Path resolved = canonical_with_missing_tail(base / path);
  // Compared after links are resolved, which also catches a link inside the root that leads out.
  if (!path_starts_with(resolved, base)) fail("Access denied: path is outside allowed directory");
  return resolved;
}

Path resolve_unlink_target(const Path& path, const Path& root) {
  const Path base = canonical_root(path, root);
  const Path candidate = tidy_path(base / path);
  refuse_parent_components(candidate);
  // Tested before the parent is resolved, since the root's parent would be refused as outside and
  // callers could not tell the two cases apart.
  if (is_same_ignoring_case(candidate, base)) throw RootRefused();
  if (!candidate.has_filename()) fail("Access denied: invalid target leaf path");
  const Path parent = resolve_path_within_root(candidate.parent_path(), base);
  if (!is_dir(parent)) fail("Invalid path: parent is not a directory");
  // The last name is appended unresolved, so a link is deleted rather than its target.
  return parent / candidate.filename();
}

Path normalize_absolute_path(const Path& path) {
  check_texts({path.native()});
  if (!path.is_absolute()) fail("Invalid path: path must be absolute");
  refuse_parent_components(path);
  return canonical_with_missing_tail(path);
}

std::optional<Path> normalize_path_lenient(const Path& path) {
  // An absolute path may have a missing tail; a relative one goes straight to canonical_path.
  return if_possible([&] { return path.is_absolute() ? normalize_absolute_path(path) : canonical_path(path); });
}

bool path_is_within(const Path& path, const Path& base) {
  return path_starts_with(to_lower(path.native()), to_lower(base.native()));
}

bool is_sensitive_system_path(const Path& path) {
  const auto is_sensitive_name = [](const Path& name) {
    return is_one_of(ascii_lower(name.native()), kSensitiveNames);
  };
  // A credential name counts at any depth and in any case, so /home/u/.SSH/key is refused.
  return std::any_of(path.begin(), path.end(), is_sensitive_name) ||
         std::ranges::any_of(kSystemFolders, [&](std::string_view folder) { return path_is_within(path, folder); });
}

void check_path_not_protected(const std::vector<Path>& restricted, const Path& path) {
  if (is_sensitive_system_path(path)) fail("Access denied: sensitive system or credential directory");
  if (std::ranges::any_of(restricted, [&](const Path& entry) { return path_is_within(path, entry); })) {
    fail("Access denied: path is inside restricted config directory");
  }
}

std::vector<Path> restricted_config_paths(const std::optional<Path>& config_dir, const std::optional<Path>& data_dir,
                                          const std::vector<std::string>& extra_names) {
  if (!config_dir) return {};
  // The files are listed singly because the folder that holds them is left out when it is also the
  // data folder.
  std::vector<Path> paths{*config_dir / "llm_config.json"};
  for (const std::string& name : extra_names) paths.push_back(*config_dir / name);
  const auto normalized = [](const Path& folder) { return normalize_path_lenient(folder).value_or(folder); };
  // Where both are one folder, refusing it would refuse every workspace.
  if (!data_dir || !is_same_ignoring_case(normalized(*config_dir), normalized(*data_dir))) paths.push_back(*config_dir);
  return paths;
}

}  // namespace orvanta::fs
