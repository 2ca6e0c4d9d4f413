/*
 * Writes a paper's record as a BibTeX entry and as a GB/T 7714 reference. Both take their type
 * from `entry_kind`, but a paper with an arXiv id and no venue other than arXiv is written as an
 * online preprint instead. Free text passes through `escape_latex_text` on its way into BibTeX,
 * while DOI, eprint and URL are written verbatim after losing braces and control characters. The
 * GB/T text is not escaped.
 */
#include "commands/paper/references.h"

#include "base/text.h"

namespace orvanta::paper {
namespace {

struct EntryKind {
  std::string_view bibtex_type;
  std::string_view gbt_code;
  std::initializer_list<std::string_view> names;
};

// Stands in for a missing or unknown entry type; its empty list of names is never searched.
const EntryKind kArticle{"article", "J", {}};
const EntryKind kEntryKinds[] = {
    {"book", "M", {"book", "monograph", "edited-book"}},
    {"misc", "J", {"misc", "report", "preprint", "posted-content"}},
    {"phdthesis", "D", {"thesis", "phdthesis", "dissertation"}},
    {"inproceedings", "C", {"conference", "inproceedings", "conference-paper", "proceedings-article"}},
    {"incollection", "M", {"incollection", "book-chapter"}},
};

// The reference points to a constant of this namespace, so it outlives the paper.
const EntryKind& entry_kind(const NerithPaper& paper) {
  const std::string name = ascii_lower(trim(paper.entry_type.value_or("")));
  for (const EntryKind& kind : kEntryKinds) {
    if (is_one_of(name, kind.names)) return kind;
  }
  return kArticle;
}

bool is_arxiv_or_no_venue(std::string_view venue) { return venue.empty() || contains(ascii_lower(venue), "arxiv"); }

std::string key_word(std::string_view word) {
  std::string kept = ascii_lower(word);
  // Drops every byte outside ASCII letters and digits, so "Müller" becomes "mller" and a Chinese
  // name becomes empty.
  std::erase_if(kept, [](unsigned char c) { return !is_ascii_alnum(c); });
  return kept;
}

// Takes the last word of the first author, "doe" from "Jane Doe". A name that leaves no ASCII
// letters or digits gets the same fallback as a missing author list.
std::string key_name(const std::vector<std::string>& authors) {
  if (authors.empty()) return "nerith";
  const auto words = split_whitespace(authors.front());
  const std::string name = words.empty() ? "ref" : key_word(words.back());
  return name.empty() ? "nerith" : name;
}

std::string key_title(std::string_view title) {
  for (std::string_view word : split_whitespace(title)) {
    // Length alone decides, not meaning: "A Deep Net" gives "deep", but "On the Origin" gives
    // "the".
    if (std::string kept = key_word(word); kept.size() >= 3) return kept;
  }
  return "paper";
}

/// For values that are written verbatim, where only a brace or a control character could break the entry.
std::string strip_braces_and_controls(std::string_view text) {
  std::u32string chars = to_chars(text);
  std::erase_if(chars, [](char32_t c) { return is_control(c) || c == '{' || c == '}'; });
  return trimmed(from_chars(chars));
}

std::string gbt_authors(const NerithPaper& paper, std::span<const std::string> organisations) {
  const bool chinese = contains_cjk(paper.title) || std::ranges::any_of(paper.authors, contains_cjk);
  std::vector<std::string> names;
  for (const std::string& author : paper.authors) {
    // An organisation must match its list entry exactly; it is then kept as written, since
    // `format_gbt_author` would cut its name down to a surname and initials.
    auto name = is_one_of(author, organisations) ? non_blank(author) : format_gbt_author(author);
    if (!name || name->empty()) continue;
    // Tested before adding, so the suffix appears only once a fourth usable name turns up. Three
    // names are listed without it, and blank ones do not count.
    if (names.size() == 3) return join(names, ", ") + (chinese ? ", 等" : ", et al");
    names.push_back(std::move(*name));
  }
  if (names.empty()) return chinese ? "佚名" : "Anonymous";
  return join(names, ", ");
}

/// ", 12(3): 45-67", as far as it is known.
std::string gbt_locator(const NerithPaper& paper) {
  // Each part is added on its own. As the caller puts the locator straight after the year, an
  // issue without a volume reads "2020(3)".
  std::string locator;
  if (const auto volume = non_blank(paper.volume)) locator += ", " + *volume;
  if (const auto issue = non_blank(paper.issue)) locator += "(" + *issue + ")";
  if (const auto pages = non_blank(paper.pages)) locator += ": " + *pages;
  return locator;
}

bool has_balanced_braces(std::string_view text) {
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    // Leaving as soon as the depth falls below zero catches "}{", whose counts are equal but which
    // closes before it opens.
    if (c == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

}  // namespace

bool contains_cjk(std::string_view text) {
  for (size_t position = 0; position < text.size();) {
    if (is_cjk(next_char(text, position))) return true;
  }
  return false;
}

std::string escape_latex_text(std::string_view text) {
  // BibTeX counts a brace even after a backslash, so one without a partner would swallow the next entry.
  const bool spell_out_braces = !has_balanced_braces(text);
  // Built from the input one character at a time, so the backslashes added here are not escaped
  // again. The special characters are all ASCII, so the bytes of longer UTF-8 characters pass
  // through untouched.
  std::string escaped;
  for (char c : text) {
    if (spell_out_braces && (c == '{' || c == '}')) {
      // Every brace is replaced once one lacks its partner, and each command brings its own pair:
      // "a{b" becomes "a\textbraceleft{}b". The value is balanced either way.
      escaped += c == '{' ? "\\textbraceleft{}" : "\\textbraceright{}";
    } else if (c == '\\') {
      escaped += "\\textbackslash{}";
    } else if (c == '^') {
      escaped += "\\textasciicircum{}";
    } else if (c == '~') {
      escaped += "\\textasciitilde{}";
    } else {
      if (contains("#$%&_{}", c)) escaped += '\\';
      escaped += c;
    }
  }
  // Also folds line breaks, so a title spread over several lines becomes one.
  return collapse_whitespace(escaped);
}

namespace {

/// Surname, year and first title word, as in "doe2020deep". Different papers can share one.
std::string build_cite_key(const NerithPaper& paper) {
  return key_name(paper.authors) + (paper.year ? std::to_string(*paper.year) : "nd") + key_title(paper.title);
}

}  // namespace

std::string build_bibtex_entry(const NerithPaper& paper) {
  // With a real venue, a paper that has an arXiv id keeps its own type and still gets the eprint
  // fields below.
  const bool only_on_arxiv = paper.arxiv_id && is_arxiv_or_no_venue(paper.venue);
  const std::string_view type = only_on_arxiv ? "misc" : entry_kind(paper).bibtex_type;
  // In the format string "{{" writes one brace, which the final "}" of the function closes.
  std::string entry = fmt::format("@{}{{{},\n", type, build_cite_key(paper));
  const auto write = [&](std::string_view name, std::string_view value) {
    entry.append("  ").append(name).append(" = {").append(value).append("},\n");
  };
  const auto write_known = [&](std::string_view name, std::string_view value) {
    if (!value.empty()) write(name, value);
  };

  write("title", escape_latex_text(paper.title));
  // BibTeX separates authors by " and ", not by commas.
  write("author", paper.authors.empty() ? "Unknown" : escape_latex_text(join(paper.authors, " and ")));
  if (paper.year) write("year", std::to_string(*paper.year));
  if (!only_on_arxiv) write_known(type == "inproceedings" ? "booktitle" : "journal", escape_latex_text(paper.venue));
  write_known("volume", escape_latex_text(paper.volume.value_or("")));
  write_known("number", escape_latex_text(paper.issue.value_or("")));
  write_known("pages", escape_latex_text(paper.pages.value_or("")));
  write_known("publisher", escape_latex_text(paper.publisher.value_or("")));
  // Not LaTeX-escaped, because that would put a backslash before each "_" and change the
  // identifier.
  write_known("doi", strip_braces_and_controls(paper.doi.value_or("")));
  if (const std::string eprint = strip_braces_and_controls(paper.arxiv_id.value_or("")); !eprint.empty()) {
    write("eprint", eprint);
    write("archivePrefix", "arXiv");
  }
  // Must come before the stripping, which would delete the braces and so alter the address;
  // encoded, they survive.
  const std::string url = replace_all(replace_all(paper.url.value_or(""), "{", "%7B"), "}", "%7D");
  write_known("url", strip_braces_and_controls(url));
  return entry + "}";
}

std::string build_gbt7714_reference(const NerithPaper& paper, std::span<const std::string> organisations) {
  const std::string authors = gbt_authors(paper, organisations);
  // The format adds its own full stop after the title, so those at its end are removed first.
  const std::string_view title = trim_end(trim(paper.title), ".");
  const std::string_view venue = trim(paper.venue);
  const std::string year = paper.year ? std::to_string(*paper.year) : "n.d.";
  if (non_blank(paper.arxiv_id) && is_arxiv_or_no_venue(venue)) {
    return fmt::format("{}. {}[EB/OL]. arXiv:{}, {}.", authors, title, *paper.arxiv_id, year);
  }
  const std::string doi = non_blank(paper.doi) ? fmt::format(" DOI:{}.", *paper.doi) : "";
  // A full record reads "DOE J. Deep nets[J]. Nature, 2020, 12(3): 45-67. DOI:10.1/x."; without
  // locator and DOI it ends right after the year's full stop.
  return fmt::format("{}. {}[{}]. {}, {}{}.{}", authors, title, entry_kind(paper).gbt_code,
                     venue.empty() ? "Preprint" : venue, year, gbt_locator(paper), doi);
}

PaperReferences format_paper_references(const NerithPaper& paper) {
  return {build_bibtex_entry(paper), build_gbt7714_reference(paper)};
}

// Overwrites both stored texts, so it has to run again after any change to the fields they are
// built from.
void fill_paper_references(NerithPaper& paper) {
  paper.bibtex = build_bibtex_entry(paper);
  paper.gbt7714 = build_gbt7714_reference(paper);
}

}  // namespace orvanta::paper
