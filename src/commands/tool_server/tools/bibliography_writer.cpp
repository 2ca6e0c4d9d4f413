/*
 * Adds one BibTeX entry to the workspace's bibliography without touching the entries already
 * there. write_verified_reference takes the entry's key, picks the bibliography, finds a key that
 * no other paper holds, and appends the entry under it. When there is a manuscript folder, its
 * references.bib gets the same entry under the same key. All of this runs under one lock, because
 * the choice of the key depends on what the files hold at that moment.
 */
#include "commands/tool_server/tools/bibliography_writer.h"

#include "base/text.h"
#include "base/walk.h"
#include "commands/fs/atomic_write.h"
#include "commands/latex/main_file.h"
#include "commands/library/import/bibtex_parser.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/paper/identifiers.h"

namespace orvanta::tool_server {
namespace {

using manuscript_checks::bibtex_entry_keys;
using manuscript_checks::kEvidenceBibliography;

constexpr std::string_view kRootBibliography = "references.bib";
constexpr std::string_view kManuscriptCopy = "manuscript/references.bib";
constexpr size_t kSearchDepth = 3;

/// For a workspace without any. One with no manuscript yet gets the standard skeleton's pool, which each compile
/// copies beside whichever main file comes; a references.bib at the root would stay unread by manuscript/main.tex.
std::string_view new_bibliography(const Path& workspace) {
  if (is_dir(workspace / "evidence")) return kEvidenceBibliography;
  const auto main_file = if_possible([&] { return latex::resolve_main_tex_file(workspace); });
  // The outer optional is empty when the lookup failed, the inner one when it ran and found no
  // main file. Only the second case means that there is no manuscript yet; a failed lookup falls
  // back to the root file.
  return main_file && !*main_file ? kEvidenceBibliography : kRootBibliography;
}

std::string choose_bibliography(const Path& workspace) {
  // The order is the preference: a bibliography in the evidence pool wins over one at the root,
  // and that over the manuscript's copy.
  for (std::string_view usual : {kEvidenceBibliography, kRootBibliography, kManuscriptCopy}) {
    if (is_file(workspace / usual)) return std::string(usual);
  }
  std::optional<std::string> found;
  const auto take_first = [&](const WalkEntry& entry) {
    // Keeps the search out of hidden folders and passes over hidden files.
    if (entry.name.starts_with('.')) return WalkStep::skip_children;
    if (entry.kind != FileKind::file || lower_extension(entry.path) != "bib") return WalkStep::proceed;
    found = entry.relative;
    return WalkStep::stop;
  };
  walk(workspace, take_first, {.max_depth = kSearchDepth});
  return found.value_or(std::string(new_bibliography(workspace)));
}

std::string read_bibliography(const Path& path) {
  if (!path_exists(path)) return "";
  return attempt(fmt::format("读取参考文献 {} 失败: ", path), [&] { return read_text(path); });
}

/// Where the first entry with that key names it.
std::optional<size_t> find_key(std::string_view bibliography, std::string_view key) {
  const auto keys = bibtex_entry_keys(bibliography);
  const auto found = std::ranges::find(keys, key);
  if (found == keys.end()) return std::nullopt;
  // The keys are views into the bibliography's own text, so the distance between the pointers is
  // the key's offset.
  return found->data() - bibliography.data();
}

struct PaperIdentity {
  std::optional<std::string> doi;
  std::string title_key;

  /// An entry with nothing to compare is taken for the same paper.
  bool differs_from(const PaperIdentity& other) const {
    // Two DOIs settle the matter whatever the titles say. Titles are compared only when at least
    // one side has no DOI, and then only when both have one.
    if (doi && other.doi) return doi != other.doi;
    return !title_key.empty() && !other.title_key.empty() && title_key != other.title_key;
  }
};

PaperIdentity identify_entry(std::string_view bibliography, std::string_view key) {
  const auto position = find_key(bibliography, key);
  if (!position) return {};
  // The entry runs from the last '@' at or before its key to the next line that starts with '@'.
  // Without such a line the length exceeds the text, and substr stops at its end.
  const size_t start = bibliography.rfind('@', *position);
  const auto entries =
      library::parse_bibtex_entries(bibliography.substr(start, bibliography.find("\n@", start) - start));
  if (entries.empty()) return {};
  return {paper::normalize_doi(entries.front().doi.value_or("")), paper::normalize_title_key(entries.front().title)};
}

/// Generated keys collide: every paper of one year with a Chinese title and authors gets the same.
std::string key_free_for(const PaperIdentity& paper, const std::string& wanted, const std::vector<Path>& files) {
  std::vector<std::string> bibliographies;
  std::ranges::transform(files, std::back_inserter(bibliographies), read_bibliography);
  for (int number = 1;; ++number) {
    const std::string key = number == 1 ? wanted : fmt::format("{}-{}", wanted, number);
    // A key that a file does not hold gives an empty identity, which differs from nothing, so the
    // key counts as free. A key held by the same paper counts as free too, which lets a repeated
    // call reuse it. If "li2023" belongs to another paper, "li2023-2" is tried next, then
    // "li2023-3".
    const auto is_taken_in = [&](const std::string& text) { return identify_entry(text, key).differs_from(paper); };
    if (std::ranges::none_of(bibliographies, is_taken_in)) return key;
  }
}

bool append_bibtex_entry_if_new(const Path& path, std::string_view key, std::string_view entry) {
  const std::string content = read_bibliography(path);
  // The key was chosen by key_free_for, so finding it here means that the paper is already in this
  // file.
  if (find_key(content, key)) return false;
  attempt(fmt::format("写入参考文献 {} 失败: ", path), [&] {
    fs::write_file_creating_parents(path, fmt::format("{}{}{}\n", content, content.empty() ? "" : "\n\n", trim(entry)));
  });
  return true;
}

}  // namespace

WrittenReference write_verified_reference(const ToolCall& call, std::string_view bibtex) {
  const auto keys = manuscript_checks::parse_bibtex_keys(bibtex);
  if (keys.empty()) fail("无法从核验后的 BibTeX 中提取有效 cite key");
  const std::string& own_key = *keys.begin();

  // Held from the choice of the file to the last append. Otherwise two calls could both find the
  // same key free and write different papers under it.
  const std::lock_guard lock(manuscript_checks::BIBLIOGRAPHY_WRITE_LOCK);
  const std::string bib_path = choose_bibliography(call.workspace);
  std::vector<Path> files{call.resolve_for_writing(bib_path)};
  if (is_dir(call.workspace / "manuscript")) files.push_back(call.resolve_for_writing(kManuscriptCopy));

  const std::string key = key_free_for(identify_entry(bibtex, own_key), own_key, files);
  // Changes only the key at its offset, in a copy; the same letters elsewhere in the entry stay as
  // they are.
  const std::string entry = std::string(bibtex).replace(*find_key(bibtex, own_key), own_key.size(), key);
  const bool added = append_bibtex_entry_if_new(files.front(), key, entry);
  // Both are the same path when there is no manuscript folder, or when the manuscript's copy is
  // itself the chosen bibliography.
  if (files.back() != files.front()) {
    // Comes after the first append, so a copy taken now already holds the new entry and the append
    // below finds its key.
    manuscript_checks::copy_bibliography_if_missing(files.front(), files.back());
    append_bibtex_entry_if_new(files.back(), key, entry);
  }
  return {bib_path, key, added};
}

}  // namespace orvanta::tool_server
