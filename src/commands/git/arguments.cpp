/*
 * Checks text that will become an argument of git, and throws through `fail` when it is refused. A
 * remote address is trimmed and tested as a whole, then takes one of two ways: with an accepted
 * scheme its user and host are taken apart, without one it must have the scp form. A file name is
 * first judged as plain text, then handed to the path guard, which resolves it against the
 * repository.
 */
#include "commands/git/arguments.h"

#include "base/files.h"
#include "base/text.h"
#include "base/url.h"
#include "commands/fs/path_guard.h"

namespace orvanta::git {
namespace {

bool is_operand(std::string_view text) { return !text.empty() && !text.starts_with('-'); }

// `url` must contain "://", since `value()` throws otherwise; the scheme test in
// `validate_git_remote_url` sees to that.
void check_url_form(std::string_view url) {
  const std::string_view rest = split_once(url, "://").value().second;
  const std::string_view authority = rest.substr(0, rest.find('/'));
  const size_t host_start = authority.rfind('@') + 1;
  // git undoes escapes before it hands user and host to ssh.
  if (host_start > 0 && percent_decode(authority).starts_with('-')) {
    fail("Invalid git URL: username cannot start with '-'");
  }
  if (authority.empty() && !rest.empty()) fail("Invalid git URL: missing host");
  // Decoded first, so that "%2Dx" is recognised as "-x".
  if (percent_decode(authority.substr(host_start)).starts_with('-')) fail("Invalid git URL: invalid or flag-like host");
  if (!Url::try_parse(url)) fail("Invalid git URL format");
}

// "git@host:a/b" gives user "git", host "host" and path "a/b". A "/" before the colon makes git
// read the text as a local path, so such a host is refused.
bool is_scp_form(std::string_view url) {
  const auto front_and_path = split_once(url, ":");
  const auto user_and_host = front_and_path ? split_once(front_and_path->first, "@") : std::nullopt;
  if (!user_and_host) return false;
  const auto [user, host] = *user_and_host;
  return is_operand(user) && is_operand(host) && !contains(host, '/') && is_operand(front_and_path->second);
}

bool is_absolute_on_any_system(std::string_view file) {
  // The size is tested first because three characters are read. "C:/x" and "C:\x" count on every
  // system, not just on Windows.
  const bool has_drive = file.size() > 2 && is_ascii_alpha(file[0]) && file[1] == ':' && contains("/\\", file[2]);
  return has_drive || file.starts_with('/') || file.starts_with("\\\\");
}

void check_file_text(std::string_view file) {
  if (file.empty()) fail("Invalid file path: cannot be empty");
  if (file.starts_with('-')) fail("Invalid file path: cannot start with '-'");
  if (is_absolute_on_any_system(file)) fail("Invalid file path: must be relative to repository");
}

}  // namespace

void validate_git_remote_url(std::string_view url) {
  url = trim(url);
  if (url.empty()) fail("Invalid git URL: URL cannot be empty");
  if (std::ranges::any_of(to_chars(url), [](char32_t c) { return is_whitespace(c) || is_control(c); })) {
    fail("Invalid git URL: whitespace and control characters are not allowed");
  }
  if (url.starts_with('-')) fail("Invalid git URL: cannot start with '-'");
  if (contains(url, "::")) fail("Disallowed git remote helper syntax '::'");

  const std::string lower = ascii_lower(url);
  if (lower.starts_with("file:")) fail("Disallowed git remote protocol");
  if (lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("ssh://")) {
    check_url_form(url);
  } else if (!is_scp_form(url)) {
    fail("Disallowed git remote URL: only https://, http://, ssh://, or user@host:path are permitted");
  }
}

Path validate_git_file_paths(const Path& repo_dir, std::string_view file) {
  check_file_text(trim(file));
  Path path = fs::resolve_path_within_root(trim(file), repo_dir);
  // "." and "a/.." both lead to the root, so a caller that accepts "." must handle it before
  // calling this.
  if (path == repo_dir) fail("Access denied: target cannot be the repository root");
  return path;
}

// Only the text check trims. The path is resolved from the name as given, because blanks at either
// end can be part of a file's name.
Path validate_git_discard_path(const Path& repo_dir, std::string_view file) {
  check_file_text(trim(file));
  // A tracked file can be restored although its folder has been deleted too.
  const bool has_folder = path_exists(tidy_path(repo_dir / file).parent_path());
  return has_folder ? fs::resolve_unlink_target(file, repo_dir) : fs::resolve_path_within_root(file, repo_dir);
}

// An empty name passes, so callers test for that themselves.
bool is_plain_name(std::string_view name) {
  return std::ranges::all_of(name, [](char c) { return is_ascii_alnum(c) || contains("._-", c); });
}

}  // namespace orvanta::git
