// HTML to text in two passes: the tags become line breaks and marks, then the lines are tidied and counted.
#include <deque>
#include <map>

#include "base/text.h"
#include "base/xml.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/paper/markup.h"

namespace orvanta::literature {
namespace {

using Anchor = std::optional<std::string>;

constexpr size_t npos = std::string_view::npos;
/// Every line gets a copy of its anchor, so an absurdly long id counts as none.
constexpr size_t kMaxAnchorBytes = 256;

// An element listed here is dropped with its content, except that "<math" leaves its alttext
// behind.
constexpr std::pair<std::string_view, std::string_view> kSkippedElements[] = {
    {"<script", "</script"}, {"<style", "</style"}, {"<nav", "</nav"},   {"<header", "</header"},
    {"<footer", "</footer"}, {"<svg", "</svg"},     {"<math", "</math"},
};
// Compared with the beginning of the lower-case tag, so "</h" covers "</h1" to "</h6", and "<br"
// covers "<br/>" too. Table cells get a bar instead of a line break, which keeps a row on one
// line.
constexpr std::pair<std::string_view, std::string_view> kSeparators[] = {
    {"</h", "\n"},  {"</p", "\n"}, {"</div", "\n"}, {"</li", "\n"},
    {"</tr", "\n"}, {"<br", "\n"}, {"</td", " | "}, {"</th", " | "},
};
constexpr std::string_view kAnchorElements[] = {"p", "li", "tr", "div", "figure", "section"};

/// The open elements that can carry an anchor.
class AnchorStack {
 public:
  void open(std::string_view name, std::string_view attributes) {
    const std::string id = paper::decode_html_entities_nbsp(find_attribute(attributes, "id").value_or(""));
    const bool usable = !id.empty() && id.size() <= kMaxAnchorBytes && is_valid_utf8(id);
    if (usable) ids_.push_back(id);
    // An element without a usable id is recorded too, so that its closing tag finds its partner.
    // Meanwhile the id of the element around it stays in force.
    elements_.push_back({name, usable});
    ++open_counts_[name];
  }

  /// Also closes what was left open inside the element.
  void close(std::string_view name) {
    // Pops until the count of `name` has dropped by one. With a div and a p inside it open,
    // closing the div pops the p, then the div, and stops. A closing tag whose element is not open
    // finds a count of 0 and changes nothing.
    for (const size_t open = open_counts_[name]; open > 0 && open_counts_[name] == open; elements_.pop_back()) {
      if (elements_.back().has_id) ids_.pop_back();
      --open_counts_[elements_.back().name];
    }
  }

  /// Empty for none.
  std::string_view innermost_id() const { return ids_.empty() ? std::string_view() : ids_.back(); }

 private:
  struct Element {
    // A view into the scanner's lower-case copy of the page, which must outlive the stack.
    std::string_view name;
    bool has_id;
  };

  std::deque<Element> elements_;
  // Holds the usable ids alone, so the last is the nearest one around the current position. has_id
  // tells which elements must also pop an entry here.
  std::deque<std::string> ids_;
  std::map<std::string_view, size_t> open_counts_;
};

// From `offset` in the text onward, lines belong to `id`; an empty id means no anchor.
struct AnchorChange {
  size_t offset;
  std::string id;
};

struct TaglessText {
  std::string text;
  // The first entry makes back() valid from the start and covers text that precedes the first id.
  std::vector<AnchorChange> anchors{{0, ""}};
};

// Walks the page once from front to back. Tags are recognised in the lower-case copy, while text
// and attributes are taken from the page itself. Lowering ASCII letters keeps every byte offset,
// so one position serves both.
class TagScanner {
 public:
  /// No tag can begin after the last ">", and up to there the search for a tag's end always succeeds.
  explicit TagScanner(std::string_view page)
      : page_(page), lower_markup_(ascii_lower(page.substr(0, page.rfind('>') + 1))) {}

  TaglessText scan() {
    for (size_t open; (open = lower_.find('<', position_)) != npos;) {
      result_.text += page_.substr(position_, open - position_);
      position_ = open;
      // The order matters: a comment or skipped element must be consumed whole before its "<" can
      // be read as an ordinary tag. At the bibliography the rest of the page is dropped.
      if (!skip_comment() && !skip_element() && !read_tag()) return std::move(result_);
    }
    // What follows the last tag is plain text, even if it holds a "<".
    result_.text += page_.substr(position_);
    return std::move(result_);
  }

 private:
  /// A marker that was missing once stays missing, which keeps a page of unclosed elements linear.
  size_t find_closing(std::string_view marker, size_t from) {
    if (is_one_of(marker, missing_)) return npos;
    const size_t found = lower_.find(marker, from);
    if (found == npos) missing_.push_back(marker);
    return found;
  }

  bool skip_comment() {
    // Starting 4 bytes on keeps the dashes of "<!--" from also serving as those of "-->". If the
    // end is missing, read_tag takes the opening as an ordinary tag.
    const size_t closing = lower_.substr(position_).starts_with("<!--") ? find_closing("-->", position_ + 4) : npos;
    if (closing != npos) position_ = closing + 3;
    return closing != npos;
  }

  bool skip_element() {
    for (const auto& [opening, closing_tag] : kSkippedElements) {
      const size_t closing =
          lower_.substr(position_).starts_with(opening) ? find_closing(closing_tag, position_) : npos;
      // Without a closing tag only the opening tag is removed, by read_tag, and the content stays
      // in the text.
      if (closing == npos) continue;
      if (opening == "<math") {
        result_.text += find_attribute(page_.substr(position_, closing - position_), "alttext").value_or("");
      }
      position_ = lower_.find('>', closing) + 1;
      return true;
    }
    return false;
  }

  /// False at the bibliography.
  bool read_tag() {
    // The position moves past the tag before anything is decided, so each way out leaves the scan
    // further on. If ">" could be missing, npos + 1 would be 0 and the scan would start over.
    const size_t start = std::exchange(position_, lower_.find('>', position_) + 1);
    const std::string_view tag = lower_.substr(start, position_ - start);
    const bool is_closing = tag.starts_with("</");
    std::string_view name = tag.substr(is_closing ? 2 : 1);
    name = name.substr(0, name.find_first_of(" \t\n\f\r/>"));

    if (name == "section" && contains(tag, "ltx_bibliography")) return false;
    if (!is_closing && name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      result_.text.append("\n").append(kHeadingMark);
      // arXiv breaks the line after a heading's tag, which would part the mark from its title.
      position_ = page_.size() - trim_start(page_.substr(position_)).size();
    }
    for (const auto& [beginning, separator] : kSeparators) {
      if (tag.starts_with(beginning)) result_.text += separator;
    }
    if (!is_one_of(name, kAnchorElements)) return true;
    // The separators were added above, so a "</p" has already ended its line when the anchor
    // changes.
    if (is_closing) open_.close(name);
    // A self-closed tag has no closing tag to pop it, so it is not opened. The attributes come
    // from the page because an id's capitals must survive.
    if (!is_closing && !tag.ends_with("/>")) open_.open(name, page_.substr(start, tag.size()));
    note_anchor();
    return true;
  }

  /// A line has one anchor, so a change begins a new line.
  void note_anchor() {
    if (open_.innermost_id() == result_.anchors.back().id) return;
    if (!result_.text.ends_with('\n')) result_.text += '\n';
    // Of two changes at one offset the later wins. For a section "S1" directly followed by its
    // paragraph "S1.p1", both at offset 1, only "S1.p1" remains.
    if (result_.anchors.back().offset == result_.text.size()) result_.anchors.pop_back();
    result_.anchors.push_back({result_.text.size(), std::string(open_.innermost_id())});
  }

  std::string_view page_;
  std::string lower_markup_;
  std::string_view lower_ = lower_markup_;
  size_t position_ = 0;
  std::vector<std::string_view> missing_;
  AnchorStack open_;
  TaglessText result_;
};

bool opens_bibliography(std::string_view heading) {
  // A numbered heading such as "7 References" is caught by its ending.
  return equals_ignore_ascii_case(heading, "references") || equals_ignore_ascii_case(heading, "bibliography") ||
         heading.ends_with(" References");
}

}  // namespace

PlainFulltext html_fulltext_to_text(std::string_view page, size_t max_chars) {
  const TaglessText scanned = TagScanner(page).scan();
  PlainFulltext result;
  auto anchor = scanned.anchors.begin();
  size_t total = 0;
  for (std::string_view piece : split(scanned.text, "\n")) {
    // The pieces are views into scanned.text, so the distance between the pointers is the offset.
    // Pieces and anchor changes both run forward, so the anchor never has to step back.
    const auto offset = static_cast<size_t>(piece.data() - scanned.text.data());
    while (anchor + 1 != scanned.anchors.end() && anchor[1].offset <= offset) ++anchor;
    // Entities are decoded only now, after the tags are gone, so "&lt;p&gt;" ends up as visible
    // text and not as a tag.
    const std::string line = collapse_whitespace(paper::decode_html_entities_nbsp(piece));
    if (line.empty()) continue;

    const std::string_view heading = strip_prefix(line, kHeadingMark).value_or("");
    if (opens_bibliography(heading)) break;
    // A heading outside these lengths, counted in bytes, still goes into the text but not into the
    // list.
    if (heading.size() >= 2 && heading.size() <= 120 && result.headings.size() < kMaxHeadings) {
      result.headings.emplace_back(heading);
    }
    // Each line counts one more for its line break, and a line that does not fit is left out
    // whole. With a limit of 100, lines of 60 and 50 characters make 61 and then 112, so only the
    // first is kept.
    total += char_count(line) + 1;
    result.truncated = total > max_chars;
    if (result.truncated) break;
    result.text.append(result.text.empty() ? "" : "\n").append(line);
    // Added together with the line, which keeps the anchors in step with the lines of the text.
    result.line_anchors.push_back(anchor->id.empty() ? Anchor() : anchor->id);
  }
  return result;
}

}  // namespace orvanta::literature
