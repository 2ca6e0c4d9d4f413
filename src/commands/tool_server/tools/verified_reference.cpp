/*
 * Adds one reference to the bibliography once the literature services confirm its DOI or title, or
 * else from BibTeX supplied in the call, and keeps a Markdown note on it. The bibliography is
 * written first, because the cite key it returns names the note. The note is secondary: if it
 * cannot be saved, the reference still counts and the note's path is empty.
 */
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/literature/search/verification.h"
#include "commands/tool_server/tools/bibliography_writer.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

constexpr size_t kMaxNoteStemChars = 64;

// The placeholders are filled by position in save_note, so the order must agree in both places.
constexpr char kNote[] = R"(# {}

- **Cite Key**: `{}`
- **Year**: {}
- **Venue**: {}
- **DOI**: {}

## Key Claims & Evidence Notes

{}
)";

struct Reference {
  paper::NerithPaper paper;
  std::string confidence;
};

Reference verify(const ToolCall& call) {
  const std::string wanted = call.args.required_text("doi_or_title");
  const auto verification = literature::verify_doi_or_title(call.app.state<literature::LiteratureState>(), wanted);
  if (verification.verified) {
    if (!verification.paper) fail("DOI/标题核验未返回文献条目: {}", verification.message);
    return {*verification.paper, verification.confidence};
  }
  const std::string fallback = call.args.text("bibtex_fallback").value_or("");
  // An unconfirmed reference gets in only with BibTeX that starts with '@'. It carries no DOI or
  // year, and its confidence "local_library" sets it apart from confirmed ones.
  if (!fallback.starts_with('@')) fail("拒绝写入未核验文献（防幻觉护栏）：{}", verification.message);
  return {{.title = wanted, .venue = "Local Verified Library", .bibtex = fallback}, "local_library"};
}

std::string cite_key_file_stem(std::string_view key) {
  std::string stem;
  for (char32_t c : to_chars(first_chars(key, kMaxNoteStemChars))) {
    // "smith:2020/a" becomes "smith_2020_a", so a slash in a key cannot lead to another folder.
    // Each character gives one byte, which keeps the stem within 64 bytes.
    stem += is_ascii_alnum(c) || c == '-' ? static_cast<char>(c) : '_';
  }
  return stem;
}

/// The note's path, if there is a note afterwards. Only a new summary replaces one, since it may have been edited.
std::optional<std::string> save_note(const ToolCall& call, const paper::NerithPaper& paper, std::string_view key) try {
  // Notes are kept only in a workspace that already has this folder; the notes folder inside it is
  // created when needed.
  if (!is_dir(call.workspace / "evidence")) return std::nullopt;
  const std::string path = fmt::format("evidence/notes/{}.md", cite_key_file_stem(key));
  const Path file = call.resolve_for_writing(path);
  const auto summary = call.args.text("note_summary");
  if (summary || !is_file(file)) {
    // Without a summary the paper's abstract fills the last section.
    const std::string note =
        fmt::format(kNote, trim(paper.title), key, paper.year ? std::to_string(*paper.year) : "N/A",
                    non_blank(paper.venue).value_or("N/A"), non_blank(paper.doi).value_or("N/A"),
                    summary.value_or(trimmed(paper.abstract_text)));
    fs::write_file_creating_parents(file, note);
  }
  return path;
} catch (const Cancelled&) {
  // The bibliography entry is already written by then and stays.
  throw;
} catch (const Error&) {
  return std::nullopt;
}

}  // namespace

std::string add_verified_ref(const ToolCall& call) {
  const auto [paper, confidence] = verify(call);
  const WrittenReference written = write_verified_reference(call, paper.bibtex);
  return Json::object({{"status", written.added ? "added" : "already_exists"},
                       {"cite_key", written.cite_key},
                       {"title", paper.title},
                       {"doi", paper.doi.value_or("")},
                       {"confidence", confidence},
                       {"bib_path", written.bib_path},
                       {"note_path", save_note(call, paper, written.cite_key)}})
      .dump_pretty();
}

}  // namespace orvanta::tool_server
