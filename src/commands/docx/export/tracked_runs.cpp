/*
 * Rebuilds the runs of a paragraph from a list of diff tokens, keeping the formatting and links of
 * the old text. The paragraph is first flattened into segments, one for each run with text, and a
 * supplied token list is accepted only if it spells both the old and the new text. The rewriter
 * then walks the tokens with a cursor over the old characters, looks up the segment under the
 * cursor, and emits kept, deleted and inserted runs. In clean mode deletions vanish and insertions
 * become ordinary runs; otherwise both are wrapped as tracked revisions.
 */
#include "commands/docx/export/tracked_runs.h"

#include <algorithm>

#include "base/text.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {

// Lets inserted() compare whole attribute lists: two links are the same only if names, values and
// order all agree.
static bool operator==(const XmlAttribute& a, const XmlAttribute& b) { return a.name == b.name && a.value == b.value; }

namespace {

// A break without a type is a line break and becomes part of the text; page and column breaks do
// not.
bool is_page_or_column_break(const XmlElement& element) {
  const std::string type = ascii_lower(xml_get_attr(element, "type").value_or(""));
  return type == "page" || type == "column";
}

// Collects runs in document order and hands the attributes of an enclosing hyperlink down to them.
// Text already marked as deleted is left out, because w:del is not entered, while text inside
// w:ins counts as present.
void walk_segments(const XmlElement& container, const std::optional<std::vector<XmlAttribute>>& link,
                   std::vector<RunSegment>& out) {
  for (const XmlNode& child : container.children) {
    const XmlElement* element = child.element();
    if (!element) continue;
    const std::string_view local = xml_local_name(element->name);
    if (local == "r") {
      RunSegment segment{.hyperlink = link};
      for (const XmlNode& part : element->children) {
        const XmlElement* inner = part.element();
        if (!inner) continue;
        const std::string_view name = xml_local_name(inner->name);
        if (name == "t")
          segment.text += xml_inner_text(*inner);
        else if (name == "tab")
          segment.text += '\t';
        else if (name == "br" && !is_page_or_column_break(*inner))
          segment.text += '\n';
        else if (name == "rPr") {
          // Works on a copy, so the source paragraph stays untouched. The record of an earlier
          // formatting change is removed, or it would be repeated in every run rebuilt from this
          // segment.
          XmlElement properties = *inner;
          std::erase_if(properties.children, [](const XmlNode& node) {
            return node.element() && has_local_name(*node.element(), "rPrChange");
          });
          segment.run_properties = std::move(properties);
        }
      }
      // Runs without text are skipped, so each segment owns at least one character.
      if (!segment.text.empty()) out.push_back(std::move(segment));
    } else if (local == "ins" || local == "smartTag" || local == "sdtContent") {
      walk_segments(*element, link, out);
    } else if (local == "hyperlink") {
      walk_segments(*element, element->attributes, out);
    }
  }
}

// An empty optional is not equal to true, so a flag without a boolean value counts as unset.
bool flag(const Json& token, std::string_view key) { return token[key].as_bool() == true; }

bool usable(const Json& token) { return token.is_object() && token["value"].is_string(); }

// Splits into whole code points, each kept as its UTF-8 bytes. Positions and counts in the
// rewriter are in these units, not in bytes.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    next_char(text, position);
    out.emplace_back(text.substr(start, position - start));
  }
  return out;
}

/// One character of the paragraph: the segment it came from.
struct Paragraph {
  std::vector<std::string> chars;
  // Runs parallel to `chars`: entry i is the index of the segment that character i came from.
  std::vector<size_t> owner;
  /// Per segment: the properties and link as one text, so that equal formatting compares equal.
  std::vector<std::string> signature;
};

// The line break after the properties keeps them apart from the link attributes, even when a
// segment has only one of the two.
std::string signature_of(const RunSegment& segment) {
  std::string text;
  if (segment.run_properties) write_xml_element(*segment.run_properties, text);
  text += '\n';
  if (segment.hyperlink) {
    for (const XmlAttribute& attribute : *segment.hyperlink) text += attribute.name + '=' + attribute.value + '\n';
  }
  return text;
}

Paragraph paragraph_of(const std::vector<RunSegment>& segments) {
  Paragraph paragraph;
  for (size_t s = 0; s < segments.size(); ++s) {
    for (std::string& c : characters(segments[s].text)) {
      paragraph.chars.push_back(std::move(c));
      paragraph.owner.push_back(s);
    }
    paragraph.signature.push_back(signature_of(segments[s]));
  }
  return paragraph;
}

// Each rebuilt node gets a hyperlink element of its own with the old attributes, so neighbouring
// pieces of one link become several elements with the same target.
XmlElement wrap_in_hyperlink(XmlElement node, const std::optional<std::vector<XmlAttribute>>& link) {
  if (!link) return node;
  XmlElement wrapper = xml_element_with_attrs("w:hyperlink", *link);
  wrapper.children.push_back({std::move(node)});
  return wrapper;
}

// `cursor_` is the position in the old paragraph. Kept and deleted tokens move it on, inserted
// ones do not, because their text is not part of the old paragraph. The segments and revisions are
// held by reference and must outlive the object.
class Rewriter {
 public:
  Rewriter(const std::vector<RunSegment>& segments, const XmlElement* base, Revisions& revisions)
      : segments_(segments), base_(base), revisions_(revisions), paragraph_(paragraph_of(segments)) {}

  // Tokens may come from a text whose outer white space was trimmed. If their old side is exactly
  // as long as the paragraph without that space, the space is put back around them. For "  Hello "
  // with 5 old characters in the tokens, the cursor starts at 2 and the last space is added at the
  // end. If the tokens cover all 8 characters, they already spell the space and nothing is added.
  std::vector<XmlElement> run(const std::vector<Json>& tokens) {
    const size_t n = paragraph_.chars.size();
    const auto is_space = [&](size_t i) { return is_whitespace(first_char(paragraph_.chars[i])); };
    size_t lead = 0;
    while (lead < n && is_space(lead)) ++lead;
    // Counts only what the leading space has left over, so a paragraph of nothing but white space
    // is not counted twice.
    size_t trail = 0;
    while (lead < n && trail < n - lead && is_space(n - 1 - trail)) ++trail;
    size_t old_count = 0;
    for (const Json& token : tokens) {
      if (usable(token) && !flag(token, "added")) old_count += characters(token["value"].text()).size();
    }
    const bool aligned = (lead || trail) && old_count == (n >= lead + trail ? n - lead - trail : 0);
    if (aligned && lead) {
      unchanged(slice(0, lead), 0);
      cursor_ = lead;
    }
    for (const Json& token : tokens) {
      if (!usable(token) || token["value"].text().empty()) continue;
      const std::vector<std::string> value = characters(token["value"].text());
      // The cursor moves on even in clean mode, where nothing is written; otherwise every later
      // token would take its formatting from the wrong place.
      if (flag(token, "removed")) {
        if (!revisions_.clean) removed(value);
        cursor_ += value.size();
      } else if (flag(token, "added")) {
        inserted(token["value"].text());
      } else {
        unchanged(value, cursor_);
        cursor_ += value.size();
      }
    }
    if (aligned && trail) unchanged(slice(n - trail, n), n - trail);
    // Moves the result out, so a rewriter serves for one call.
    return std::move(out_);
  }

 private:
  static char32_t first_char(std::string_view c) {
    size_t position = 0;
    return next_char(c, position);
  }

  std::vector<std::string> slice(size_t from, size_t to) const {
    return {paragraph_.chars.begin() + static_cast<ptrdiff_t>(from),
            paragraph_.chars.begin() + static_cast<ptrdiff_t>(to)};
  }

  /// The segment whose properties the character at that paragraph position has; nothing for an empty paragraph.
  std::optional<size_t> owner_at(size_t position) const {
    if (paragraph_.owner.empty()) return std::nullopt;
    // A position at or past the end uses the last character's segment, so text added at the end of
    // the paragraph can take up the formatting there.
    return paragraph_.owner[std::min(position, paragraph_.owner.size() - 1)];
  }

  // The base properties stand in only when there is no segment at all. A segment without
  // properties of its own yields null, so its run stays unformatted.
  const XmlElement* properties_of(std::optional<size_t> segment) const {
    if (!segment) return base_;
    return segments_[*segment].run_properties ? &*segments_[*segment].run_properties : nullptr;
  }

  // Returns a reference, hence the static empty value for the case without a segment.
  const std::optional<std::vector<XmlAttribute>>& link_of(std::optional<size_t> segment) const {
    static const std::optional<std::vector<XmlAttribute>> none;
    return segment ? segments_[*segment].hyperlink : none;
  }

  /// Calls `emit` with each run of characters whose properties are the same, with their segment.
  template <class Emit>
  void grouped(const std::vector<std::string>& value, size_t start, const Emit& emit) const {
    for (size_t i = 0; i < value.size();) {
      const auto segment = owner_at(start + i);
      std::string text;
      size_t k = i;
      for (; k < value.size(); ++k) {
        const auto other = owner_at(start + k);
        // A run goes on across a segment border if both sides have the same signature, so a word
        // split over two equally formatted runs comes out as one. Either segment can then stand
        // for the whole group.
        if (other != segment &&
            (!other || !segment || paragraph_.signature[*other] != paragraph_.signature[*segment])) {
          break;
        }
        text += value[k];
      }
      emit(text, segment);
      i = k;
    }
  }

  // Takes the start as a parameter because run() also uses it for the trailing white space, which
  // is not at the cursor.
  void unchanged(const std::vector<std::string>& value, size_t start) {
    grouped(value, start, [&](const std::string& text, std::optional<size_t> segment) {
      out_.push_back(wrap_in_hyperlink(build_text_run(text, properties_of(segment), false), link_of(segment)));
    });
  }

  // The deletion mark goes inside the hyperlink, so the deleted text keeps its link.
  void removed(const std::vector<std::string>& value) {
    grouped(value, cursor_, [&](const std::string& text, std::optional<size_t> segment) {
      XmlElement wrapper = revision_element("w:del", revisions_);
      wrapper.children.push_back({build_text_run(text, properties_of(segment), true)});
      out_.push_back(wrap_in_hyperlink(std::move(wrapper), link_of(segment)));
    });
  }

  // New text joins a link only when the characters on both sides of the cursor carry the same one.
  // At the edge of a link it stays outside: before a plain character it takes that character's
  // formatting, and before a linked one it falls back to the base properties, so that link styling
  // does not spread to unlinked text.
  void inserted(std::string_view value) {
    const size_t n = paragraph_.chars.size();
    const XmlElement* properties = base_;
    std::optional<std::vector<XmlAttribute>> link;
    const auto inside_same_link = [&] {
      if (!(cursor_ > 0 && cursor_ < n)) return false;
      const auto& before = link_of(paragraph_.owner[cursor_ - 1]);
      const auto& after = link_of(paragraph_.owner[cursor_]);
      return before && after && *before == *after;
    };
    if (inside_same_link()) {
      properties = properties_of(paragraph_.owner[cursor_]);
      link = link_of(paragraph_.owner[cursor_]);
    } else if (n > 0) {
      const auto segment = owner_at(cursor_);
      if (!link_of(segment)) properties = properties_of(segment);
    }
    XmlElement run = build_text_run(value, properties, false);
    if (revisions_.clean) {
      out_.push_back(wrap_in_hyperlink(std::move(run), link));
      return;
    }
    XmlElement wrapper = revision_element("w:ins", revisions_);
    wrapper.children.push_back({std::move(run)});
    out_.push_back(wrap_in_hyperlink(std::move(wrapper), link));
  }

  const std::vector<RunSegment>& segments_;
  const XmlElement* base_;
  Revisions& revisions_;
  Paragraph paragraph_;
  size_t cursor_ = 0;
  std::vector<XmlElement> out_;
};

}  // namespace

std::vector<RunSegment> collect_run_segments(const XmlElement& paragraph) {
  std::vector<RunSegment> segments;
  walk_segments(paragraph, std::nullopt, segments);
  return segments;
}

// Checks that the tokens really describe this change: kept and removed values must spell the
// original, kept and added ones the revised text. On a mismatch nothing is returned.
std::optional<std::vector<Json>> read_diff_tokens(const Json& tokens, std::string_view original,
                                                  std::string_view revised) {
  if (!tokens.is_array() || tokens.items().empty()) return std::nullopt;
  std::string old_side, new_side;
  for (const Json& token : tokens.items()) {
    if (!usable(token)) continue;
    const std::string& value = token["value"].text();
    if (flag(token, "removed"))
      old_side += value;
    else if (flag(token, "added"))
      new_side += value;
    else
      old_side += value, new_side += value;
  }
  // White space is ignored in the comparison, so tokens made from a trimmed or differently spaced
  // text are still accepted.
  if (remove_whitespace(old_side) != remove_whitespace(original) ||
      remove_whitespace(new_side) != remove_whitespace(revised)) {
    return std::nullopt;
  }
  // Entries that are not usable were skipped in the check but are still in this list; the rewriter
  // skips them as well.
  return tokens.items();
}

// The reverse of reading a run: tabs and line breaks in the text become elements, and the
// stretches between them text elements. "a\tb" gives a text, a w:tab and another text. Deleted
// text needs w:delText instead of w:t.
XmlElement build_text_run(std::string_view text, const XmlElement* properties, bool deleted) {
  XmlElement run = xml_element_new("w:r");
  // The properties must be the first child of a run, so they are added before any text.
  if (properties) run.children.push_back({*properties});
  size_t start = 0;
  // Runs one step past the end, so that the last stretch is written too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\t' && text[i] != '\n') continue;
    if (i > start) {
      // Without `preserve`, spaces at the edges of a piece could be lost, and words in
      // neighbouring runs would join up.
      XmlElement t = xml_element_with_attrs(deleted ? "w:delText" : "w:t", {{"xml:space", "preserve"}});
      xml_push_text(t, sanitize_xml_text(text.substr(start, i - start)));
      run.children.push_back({std::move(t)});
    }
    if (i < text.size()) run.children.push_back({xml_element_new(text[i] == '\t' ? "w:tab" : "w:br")});
    start = i + 1;
  }
  return run;
}

// The counter is raised before use and lives in the shared `revisions`, so elements made with the
// same object get different ids.
XmlElement revision_element(std::string name, Revisions& revisions) {
  return xml_element_with_attrs(
      std::move(name),
      {{"w:id", std::to_string(++revisions.counter)}, {"w:author", revisions.author}, {"w:date", revisions.date}});
}

std::vector<XmlElement> rewrite_runs_with_revisions(const std::vector<RunSegment>& segments, const XmlElement* base,
                                                    const std::vector<Json>& tokens, Revisions& revisions) {
  return Rewriter(segments, base, revisions).run(tokens);
}

}  // namespace orvanta::docx
