/*
 * Turns a tagged export into papers in three stages: choose one format for the whole text, group
 * its lines into references, then map the tags of each reference to the fields of a paper. Both
 * readers feed a ReferenceCollector and differ in how they recognize a tag and what ends a record.
 * References keep repeated tags in file order, and the mapping decides for each field whether the
 * first, the last or all values count.
 */
#include "commands/library/import/tagged_parser.h"

#include "base/text.h"
#include "commands/library/import/year.h"

namespace orvanta::library {
namespace {

using Lines = std::vector<std::string_view>;
using Tags = std::initializer_list<std::string_view>;

/// The fields of one reference, in order. Those with an empty value do not count.
struct Reference {
  // A list and not a map, because tags such as AU repeat and the order of authors matters.
  std::vector<std::pair<std::string, std::string>> fields;

  // Values come in file order, whichever of the tags they have: "A1 Li", "AU Wu" gives Li, Wu even
  // when AU is asked for first.
  TextList all(Tags tags) const {
    TextList values;
    for (const auto& [tag, value] : fields) {
      if (!value.empty() && is_one_of(tag, tags)) values.push_back(value);
    }
    return values;
  }

  // Goes by file order, not by the order of the tags given; first_by_tag is the one that ranks
  // tags.
  std::optional<std::string> first(Tags tags) const {
    const TextList values = all(tags);
    return values.empty() ? std::nullopt : std::optional(values.front());
  }

  // For fields that should occur once: when a tag is repeated, its last non-empty value wins.
  std::optional<std::string> last(std::string_view tag) const {
    const TextList values = all({tag});
    return values.empty() ? std::nullopt : std::optional(values.back());
  }

  std::optional<int32_t> year(Tags tags) const { return year_from_date(join(all(tags), " ")); }

  /// The first value of the first tag that has one, whatever the order of the fields.
  std::optional<std::string> first_by_tag(Tags tags) const {
    // With JO before T2 in the file, asking for T2 and then JO still gives T2.
    for (const std::string_view tag : tags) {
      if (auto value = first({tag})) return value;
    }
    return std::nullopt;
  }
};

class ReferenceCollector {
 public:
  // An empty value is stored too, so that text on the next line has a field to continue.
  void add_field(std::string tag, std::string_view value) { current_.fields.emplace_back(std::move(tag), trim(value)); }

  void continue_field(std::string_view line) {
    // Text before the first tag of a record belongs to no field and is dropped.
    if (current_.fields.empty()) return;
    std::string& value = current_.fields.back().second;
    // The space separates joined lines; a value that was empty so far gets none in front.
    value.append(value.empty() ? "" : " ").append(line);
  }

  void end_reference() {
    // Does nothing without fields, so an "ER" followed by a "TY", or several blank lines, adds no
    // empty reference. The exchange leaves current_ ready for the next one.
    if (!current_.fields.empty()) finished_.push_back(std::exchange(current_, {}));
  }

  std::vector<Reference> finish() {
    end_reference();
    return std::move(finished_);
  }

 private:
  Reference current_;
  std::vector<Reference> finished_;
};

/// "TY  - JOUR" as the format prescribes, and "TY - JOUR" or "TY  -" as some exporters write it: two letters or
/// digits, one or two spaces, a hyphen, then a space or the end of the line.
std::optional<std::string> ris_tag(std::string_view line) {
  if (line.size() < 4 || !is_ascii_alnum(line[0]) || !is_ascii_alnum(line[1]) || line[2] != ' ') return std::nullopt;
  // Gives the position of the hyphen, 4 for "TY  - JOUR" and 3 for "TY - JOUR". Zero can mean
  // none, because a tag letter stands there.
  const size_t hyphen = line[3] == '-' ? 3 : line.size() > 4 && line[3] == ' ' && line[4] == '-' ? 4 : 0;
  if (hyphen == 0 || (line.size() > hyphen + 1 && line[hyphen + 1] != ' ')) return std::nullopt;
  return ascii_upper(line.substr(0, 2));
}

// Expects a line that ris_tag accepted, where the first hyphen is the tag's own: "DO  - 10.1/a-b"
// keeps its later hyphen.
std::string_view ris_value(std::string_view line) { return line.substr(std::min(line.find('-') + 1, line.size())); }

/// The tags that begin or title a record; a file of other tags alone is not taken for RIS.
constexpr std::string_view kRisOpeningTags[] = {"TY", "TI", "T1"};

// An unknown hint is ignored. A single "%T" line outweighs any RIS tags, and text with neither
// counts as EndNote.
TaggedFormat detect_format(const Lines& lines, std::string_view hint) {
  if (hint == "ris") return TaggedFormat::ris;
  if (hint == "enw" || hint == "endnote") return TaggedFormat::enw;
  const auto is_ris = [](std::string_view line) {
    const auto tag = ris_tag(line);
    return tag && is_one_of(*tag, kRisOpeningTags);
  };
  const auto is_endnote = [](std::string_view line) { return trim_start(line).starts_with("%T"); };
  return std::ranges::any_of(lines, is_ris) && std::ranges::none_of(lines, is_endnote) ? TaggedFormat::ris
                                                                                       : TaggedFormat::enw;
}

std::vector<Reference> read_ris(const Lines& lines) {
  ReferenceCollector collector;
  for (const std::string_view raw : lines) {
    const std::string_view line = trim(raw);
    // Tested on the untrimmed line, so an indented line continues the field even if it looks like
    // a tag.
    const auto tag = ris_tag(raw);
    if (tag == "ER") {
      collector.end_reference();
    } else if (tag) {
      // Ends a record whose "ER" was left out; after an "ER" it has no effect.
      if (tag == "TY") collector.end_reference();
      collector.add_field(*tag, ris_value(raw));
    } else if (!line.empty()) {
      collector.continue_field(line);
    }
  }
  return collector.finish();
}

std::vector<Reference> read_endnote(const Lines& lines) {
  ReferenceCollector collector;
  for (const std::string_view raw : lines) {
    const std::string_view line = trim(raw);
    // A blank line ends a record here, whereas read_ris passes over it.
    if (line.empty()) {
      collector.end_reference();
    } else if (line.starts_with('%') && first_bytes(line, 2).size() == 2) {
      // Separates records that follow each other without a blank line.
      if (line.starts_with("%0")) collector.end_reference();
      collector.add_field(std::string(line.substr(0, 2)), line.substr(2));
    } else {
      collector.continue_field(line);
    }
  }
  return collector.finish();
}

// A missing type stays missing, but an unrecognized one, like "JOUR", becomes "article".
std::optional<std::string> ris_entry_type(const std::optional<std::string>& type) {
  if (!type) return std::nullopt;
  const std::string name = ascii_upper(*type);
  if (name == "CPAPER" || name == "CONF") return "inproceedings";
  if (name == "BOOK") return "book";
  return name == "THES" ? "phdthesis" : "article";
}

std::optional<std::string> endnote_entry_type(const std::optional<std::string>& type) {
  if (!type) return std::nullopt;
  const std::string name = ascii_lower(*type);
  // Parts of the name suffice: "Conference Proceedings" gives "inproceedings" and "Book Section"
  // gives "book".
  if (contains(name, "conference")) return "inproceedings";
  if (contains(name, "book")) return "book";
  return contains(name, "thesis") ? "phdthesis" : "article";
}

std::optional<std::string> ris_pages(const Reference& reference) {
  const auto start = reference.last("SP");
  const auto end = reference.last("EP");
  // SP 10 and EP 20 give "10-20". A start alone is kept as it stands, and an end alone gives
  // nothing.
  return start && end ? fmt::format("{}-{}", *start, *end) : start;
}

TextList endnote_keywords(const Reference& reference) {
  // Repeated %K fields and the separators within one all become commas first, so "a；b; c" splits
  // into a, b and c.
  std::string list = join(reference.all({"%K"}), ",");
  for (const std::string_view separator : {";", "，", "；"}) list = replace_all(list, separator, ",");
  return split_trimmed(list, ",");
}

TextList followed_by(TextList keywords, std::string_view format_tag) {
  keywords.emplace_back(format_tag);
  return keywords;
}

// Tries one tag after another, so a PY without a recognizable year gives way to DA; a single call
// with all tags would join their values in file order.
std::optional<int32_t> first_year(const Reference& reference, Tags tags) {
  for (const std::string_view tag : tags) {
    if (const auto year = reference.year({tag})) return year;
  }
  return std::nullopt;
}

// A missing title becomes an empty one, which parse_tagged_export takes as the sign to skip the
// record.
LibraryPaperInput paper_from_ris(const Reference& reference) {
  return {
      .title = reference.first({"TI", "T1"}).value_or(""),
      .authors = reference.all({"AU", "A1"}),
      // Y1 often holds a placeholder such as "1900" where PY or DA has the date.
      .year = first_year(reference, {"PY", "DA", "Y1"}),
      .venue = reference.first_by_tag({"JF", "T2", "JO", "JA", "J2", "J1"}),
      .doi = reference.last("DO"),
      .abstract_text = reference.first({"AB", "N2"}),
      .source_url = reference.last("UR"),
      .tags = followed_by(reference.all({"KW"}), "RIS"),
      .entry_type = ris_entry_type(reference.last("TY")),
      .volume = reference.last("VL"),
      .issue = reference.last("IS"),
      .pages = ris_pages(reference),
      .publisher = reference.last("PB"),
  };
}

LibraryPaperInput paper_from_endnote(const Reference& reference) {
  return {
      .title = reference.first({"%T"}).value_or(""),
      .authors = reference.all({"%A"}),
      .year = reference.year({"%D"}),
      .venue = reference.first({"%J", "%B"}),
      .doi = reference.last("%R"),
      .abstract_text = reference.last("%X"),
      .source_url = reference.last("%U"),
      .tags = followed_by(endnote_keywords(reference), "CNKI/ENW"),
      .entry_type = endnote_entry_type(reference.last("%0")),
      .volume = reference.last("%V"),
      .issue = reference.last("%N"),
      .pages = reference.last("%P"),
      .publisher = reference.last("%I"),
  };
}

}  // namespace

TaggedExport parse_tagged_export(std::string_view text, std::string_view format_hint) {
  // A byte-order mark left in front would keep the first line from being recognized as a tag. The
  // lines are views into text.
  const Lines lines = split_lines(without_leading(text, "\uFEFF"));
  TaggedExport result{detect_format(lines, ascii_lower(trim(format_hint)))};
  const bool is_ris = result.format == TaggedFormat::ris;
  for (const Reference& reference : is_ris ? read_ris(lines) : read_endnote(lines)) {
    LibraryPaperInput paper = is_ris ? paper_from_ris(reference) : paper_from_endnote(reference);
    if (paper.title.empty()) {
      // Counted, so that the caller can tell how many records were left out.
      ++result.skipped;
    } else {
      result.papers.push_back(std::move(paper));
    }
  }
  return result;
}

}  // namespace orvanta::library
