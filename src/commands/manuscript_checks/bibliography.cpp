/*
 * Seeds a manuscript's bibliography from the collected evidence, and picks the entry keys out of
 * BibTeX text. The copy goes through a draft that is written, synced and only then renamed, so a
 * target that turns up in the meantime survives. The key scan hops from one "@" to the next
 * without parsing fields, and the set of distinct keys is built on it.
 */
#include "commands/manuscript_checks/bibliography.h"

#include <fcntl.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/guarded.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr std::string_view kTypesWithoutKey[] = {"string", "preamble", "comment"};

/// What follows the brace of an entry head; `text` starts after its "@".
std::optional<std::string_view> entry_body(std::string_view text) {
  const std::string_view type(text.begin(), std::ranges::find_if_not(text, is_ascii_alpha));
  const std::string_view rest = trim_start(text.substr(type.size()), " \t\n\r\f");
  if (!rest.starts_with('{') && !rest.starts_with('(')) return std::nullopt;
  if (is_one_of(ascii_lower(type), kTypesWithoutKey)) return std::nullopt;
  return rest.substr(1);
}

void publish_unless_taken(const Path& draft, const Path& target) try {
  rename_no_replace(draft, target);
} catch (const OsError& error) {
  if (error.code() != EEXIST) throw;
}

}  // namespace

void copy_evidence_bibliography(const Path& workspace, const Path& main_file_folder) {
  if (!is_file(workspace / kEvidenceBibliography)) return;
  // The mutex is not recursive, so a caller that already holds it must use
  // copy_bibliography_if_missing directly.
  const std::lock_guard lock(BIBLIOGRAPHY_WRITE_LOCK);
  const Path source = fs::resolve_path_within_root(kEvidenceBibliography, workspace);
  const Path target = fs::resolve_path_within_root(main_file_folder / kManuscriptBibliography, workspace);
  copy_bibliography_if_missing(source, target);
}

void copy_bibliography_if_missing(const Path& source, const Path& target) {
  // Both are the same file when the main file lies in the evidence folder.
  if (source == target || path_exists(target, Links::keep)) return;
  const std::string bytes = attempt(fmt::format("读取参考文献 {} 失败: ", source), [&] { return read_bytes(source); });

  const std::string cannot_create = fmt::format("创建参考文献 {} 失败: ", target);
  // In the target's own folder, because a rename cannot cross file systems.
  const Path draft = target.parent_path() / fmt::format(".nerith_tmp_{}.tmp", uuid_v4());
  const Descriptor file = attempt(cannot_create, [&] { return Descriptor::open(draft, O_WRONLY | O_CREAT | O_EXCL); });
  // After a successful rename the draft's name is gone, and the failed removal is ignored.
  const ScopeExit discard([&] { if_possible([&] { remove_file(draft); }); });
  attempt(fmt::format("写入参考文献 {} 失败: ", target), [&] {
    file.write_all(bytes);
    sync_to_disk(draft);
  });
  attempt(cannot_create, [&] { publish_unless_taken(draft, target); });
}

std::vector<std::string_view> bibtex_entry_keys(std::string_view text) {
  std::vector<std::string_view> keys;
  while (const auto at = split_once(text, "@")) {
    text = at->second;
    const auto body = entry_body(text);
    if (!body) continue;
    // From "@article{smith20, title=..." this takes "smith20"; in "@article{smith20}" it stops at
    // the brace, and without a comma no key is recorded. The keys are views, so `text` must
    // outlive them.
    const std::string_view key = body->substr(0, body->find_first_of(",\n}"));
    text = body->substr(key.size());
    if (text.starts_with(',') && !is_blank(key)) keys.push_back(trim(key));
  }
  return keys;
}

std::set<std::string> parse_bibtex_keys(std::string_view text) {
  std::set<std::string> keys;
  for (std::string_view key : bibtex_entry_keys(text)) keys.emplace(key);
  return keys;
}

}  // namespace orvanta::manuscript_checks
