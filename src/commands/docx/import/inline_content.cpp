/*
 * Turns the inside of a paragraph into the editor's inline nodes: marked text, hard breaks, images
 * and equations. `convert_paragraph_content` walks the direct children, adds a mark for a tracked
 * change or link, and hands the runs to `convert_run`. Images come from a `MediaCatalogue` built
 * beforehand with the counts from `count_media_uses`: it encodes them ahead on several threads,
 * copies them while uses remain and moves them out at the last one. Converting therefore uses up
 * the catalogue's counts, and each embed should be taken once.
 */
#include "commands/docx/import/inline_content.h"

#include "base/concurrently.h"
#include "base/crypto.h"
#include "base/error.h"
#include "base/text.h"
#include "commands/docx/import/editor_json.h"
#include "commands/docx/ooxml/package.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

using editor::mark;
using editor::node;

constexpr std::string_view kMediaFolder = "word/media/";
// Matched anywhere in the lower-cased font name, so "Courier New" counts as code.
constexpr std::string_view kCodeFonts[] = {"consolas", "courier", "mono", "menlo"};

/// On unless "val" is exactly one of the refusals; the test is case-sensitive.
bool is_set(const XmlElement* element, std::initializer_list<std::string_view> refusals) {
  // An absent element is off, while a bare `w:b` without `val` is on. The refusals differ by
  // caller, as underline is switched off with "none".
  if (!element) return false;
  const auto value = xml_get_attr(*element, "val");
  return !value || std::ranges::find(refusals, *value) == refusals.end();
}

// The marks are pushed in the order the editor document prescribes, with the link or revision mark
// from `extra` last. Only the run's own properties are read, so bold that comes from a style adds
// no mark.
Json::Array run_marks(const XmlElement& run, const Json::Array& extra) {
  Json::Array marks;
  if (const XmlElement* properties = xml_find_child(run, "rPr")) {
    if (is_set(xml_find_child(*properties, "b"), {"false", "off", "0"})) marks.push_back(mark("bold"));
    if (is_set(xml_find_child(*properties, "i"), {"false", "off", "0"})) marks.push_back(mark("italic"));
    if (is_set(xml_find_child(*properties, "u"), {"0", "false", "none"})) marks.push_back(mark("underline"));
    if (is_set(xml_find_child(*properties, "strike"), {"false", "off", "0"})) marks.push_back(mark("strike"));
    const XmlElement* fonts = xml_find_child(*properties, "rFonts");
    const auto ascii = fonts ? xml_get_attr(*fonts, "ascii") : std::nullopt;
    if (ascii && contains_any(ascii_lower(*ascii), kCodeFonts)) marks.push_back(mark("code"));
  }
  marks.insert(marks.end(), extra.begin(), extra.end());
  return marks;
}

void append_images(const XmlElement& run, const InlineContext& context, Json::Array& out) {
  for (const std::string& id : collect_image_embeds(run)) {
    const auto target = context.relationships.find(id);
    // An id without a relationship, or an image the catalogue cannot supply, is left out and the
    // rest of the run goes on.
    if (target == context.relationships.end()) continue;
    if (auto uri = context.media.take_data_uri(media_path_for_target(target->second))) {
      out.push_back(node("image", "attrs", editor::record("src", std::move(*uri), "alt", editor::kImageAlt)));
    }
  }
}

// Gathers neighbouring text and tabs into one text node. Its owner must flush before pushing any
// other node, to keep the order, and once at the end, as nothing is flushed on destruction. It
// borrows both arrays.
class TextBuffer {
 public:
  TextBuffer(const Json::Array& marks, Json::Array& out) : marks_(marks), out_(out) {}

  void append(std::string_view text) { text_ += text; }

  void flush() {
    // Keeps empty text nodes out of the document and makes a repeated flush harmless.
    if (text_.empty()) return;
    std::vector<Json::Member> members = {{"text", std::exchange(text_, {})}};
    // Copied, not moved, because one run can flush several times: text on both sides of a break
    // gives two nodes with the same marks.
    if (!marks_.empty()) members.emplace_back("marks", marks_);
    out_.push_back(editor::node_with("text", std::move(members)));
  }

 private:
  const Json::Array& marks_;
  Json::Array& out_;
  std::string text_;
};

Json revision_mark(const XmlElement& wrapper, bool is_insert, uint64_t number) {
  const auto attribute = [&](std::string_view name) { return xml_get_attr(wrapper, name); };
  // Without an id the wrapper's number serves, as in "ins-3". The formatted fallback is a
  // temporary that dies with this statement, so the view of it must become a string here.
  const std::string id = std::string(attribute("id").value_or(fmt::format("{}-{}", is_insert ? "ins" : "del", number)));
  return mark(is_insert ? "trackInsert" : "trackDelete",
              Json::record({{"revId", id},
                            {"author", std::string(attribute("author").value_or(editor::kDefaultReviewer))},
                            {"date", std::string(attribute("date").value_or(""))}}));
}

// Takes direct runs only; a wrapper nested in this one adds nothing. No text thus gets more than
// one link or revision mark, as the editor document requires.
void convert_runs_of(const XmlElement& wrapper, const InlineContext& context, const Json::Array& extra,
                     Json::Array& out) {
  for (const XmlNode& child : wrapper.children) {
    if (const XmlElement* run = child.element(); run && has_local_name(*run, "r"))
      convert_run(*run, context, extra, out);
  }
}

// A link without a relationship id, such as one to a bookmark, gives nothing, and its text is kept
// without a link mark.
std::optional<std::string> link_target(const XmlElement& hyperlink, const InlineContext& context) {
  const auto id = xml_get_attr(hyperlink, "id");
  if (!id) return std::nullopt;
  const auto found = context.relationships.find(std::string(*id));
  if (found == context.relationships.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

Json equation_node(const XmlElement& equation, bool display) {
  std::string omml;
  write_xml_element(equation, omml);
  // The markup goes into JSON, so it has to be valid UTF-8. If it is not, the equation shrinks to
  // its plain text in italics, or to null when it has none, which the caller skips.
  if (!is_valid_utf8(omml)) {
    const std::string text = math_plain_text(equation);
    return text.empty() ? Json() : node("text", "text", text, "marks", editor::only(mark("italic")));
  }
  std::vector<Json::Member> members;
  members.emplace_back("latex", "");
  members.emplace_back("rawOmml", std::move(omml));
  if (display) members.emplace_back("display", true);
  return node("mathInline", "attrs", Json::record(std::move(members)));
}

}  // namespace

MediaCatalogue::MediaCatalogue(const ZipReader& archive, std::map<std::string, size_t, std::less<>> expected_uses)
    : archive_(archive) {
  for (size_t index = 0; index < archive.size(); ++index) {
    // An entry that cannot be opened is passed over, so it does not stop the import.
    const auto entry = if_possible([&] { return archive.entry(index); });
    if (entry && entry->name.size() >= kMediaFolder.size() && entry->name.starts_with(kMediaFolder)) {
      const auto uses = expected_uses.find(entry->name);
      // An image the body does not mention gets 0 uses: it is not encoded ahead, but can still be
      // read on request. If a name occurs twice, the first entry stays.
      entries_.try_emplace(entry->name, Entry{.uses_left = uses != expected_uses.end() ? uses->second : 0});
    }
  }
  read_counted_entries();
}

void MediaCatalogue::read_entry(const ZipReader& archive, const std::string& name, Entry& entry) {
  uint64_t total = 0;
  const auto bytes = if_possible([&] { return read_docx_entry_limited(archive, name, total); });
  // The outer value is missing when the read threw, the inner one when it returned nothing. Either
  // way the entry is marked, so it is not tried again.
  if (!bytes || !*bytes) {
    entry.unreadable = true;
  } else {
    entry.uri = base64_data_uri(media_mime_type(name), **bytes);
  }
}

void MediaCatalogue::read_counted_entries() {
  constexpr size_t kSlices = 8;
  std::vector<std::pair<const std::string*, Entry*>> counted;
  for (auto& [name, entry] : entries_) {
    if (entry.uses_left > 0) counted.emplace_back(&name, &entry);
  }
  // A single image gains nothing from threads and is left for `take_data_uri` to read.
  if (counted.size() < 2) return;
  std::vector<size_t> starts;
  // Rounded up, so there are never more than eight slices: 20 images give slices of 3, starting at
  // 0, 3 and so on to 18, which makes seven.
  const size_t slice = (counted.size() + kSlices - 1) / kSlices;
  for (size_t start = 0; start < counted.size(); start += slice) starts.push_back(start);
  // One archive cannot be read from two threads: each slice opens the package afresh.
  map_concurrently(starts, [&](size_t start) {
    const auto archive = if_possible([&] { return ZipReader(archive_.bytes()); });
    // The slices do not overlap and the map itself does not change meanwhile, so each thread
    // writes its own entries without a lock.
    for (size_t i = start; i < std::min(counted.size(), start + slice); ++i) {
      if (archive) {
        read_entry(*archive, *counted[i].first, *counted[i].second);
      } else {
        counted[i].second->unreadable = true;
      }
    }
    return true;
  });
}

std::optional<std::string> MediaCatalogue::take_data_uri(const std::string& name) const {
  const auto found = entries_.find(name);
  if (found == entries_.end() || found->second.unreadable) return std::nullopt;
  // The entry changes although the method is const, so calls must not run at the same time.
  Entry& entry = found->second;
  if (!entry.uri) read_entry(archive_, name, entry);
  if (!entry.uri) return std::nullopt;
  // With three expected uses the first two calls return copies and the third moves the string out,
  // so a large picture is not held longer than needed. A call beyond the count reads the archive
  // again.
  if (entry.uses_left > 1) {
    --entry.uses_left;
    return entry.uri;
  }
  return std::exchange(entry.uri, std::nullopt);
}

std::string media_mime_type(std::string_view entry_name) {
  const std::string lower = ascii_lower(entry_name);
  if (lower.ends_with(".jpg") || lower.ends_with(".jpeg")) return "image/jpeg";
  if (lower.ends_with(".gif")) return "image/gif";
  if (lower.ends_with(".webp")) return "image/webp";
  if (lower.ends_with(".svg")) return "image/svg+xml";
  return "image/png";
}

// Relationship targets are relative to the `word` folder: `media/image1.png`,
// `../media/image1.png` and `/word/media/image1.png` all give `word/media/image1.png`, the form of
// the archive's entry names.
std::string media_path_for_target(std::string_view target) {
  target = trim_start(target, "/");
  while (const auto rest = strip_prefix(target, "./")) target = *rest;
  if (target.starts_with("word/")) return std::string(target);
  while (const auto rest = strip_prefix(target, "../")) target = *rest;
  return fmt::format("word/{}", target);
}

// Repeats are kept, since `count_media_uses` needs one entry per appearance.
std::vector<std::string> collect_image_embeds(const XmlElement& element) {
  std::vector<std::string> embeds;
  for_each_element(element, [&](const XmlElement& inner) {
    if (!has_local_name(inner, "blip")) return;
    if (const auto embed = xml_get_attr(inner, "embed")) embeds.emplace_back(*embed);
  });
  return embeds;
}

std::map<std::string, size_t, std::less<>> count_media_uses(const XmlElement& element,
                                                            const RelationshipMap& relationships) {
  std::map<std::string, size_t, std::less<>> uses;
  for (const std::string& id : collect_image_embeds(element)) {
    const auto target = relationships.find(id);
    // Counts by path, not by id, so two ids for one file add up to 2. The path must be derived
    // just as in `append_images`, or the lookups would miss the counts.
    if (target != relationships.end()) ++uses[media_path_for_target(target->second)];
  }
  return uses;
}

void convert_run(const XmlElement& run, const InlineContext& context, const Json::Array& extra, Json::Array& out) {
  const Json::Array marks = run_marks(run, extra);
  // A run's images come before its text, wherever they stand among its children.
  append_images(run, context, out);
  TextBuffer buffer(marks, out);
  for (const XmlNode& child : run.children) {
    const XmlElement* element = child.element();
    if (!element) continue;
    const std::string_view name = xml_local_name(element->name);
    // `delText` holds the text of a deleted run; it is kept, and the mark in `extra` says that it
    // was deleted.
    if (name == "t" || name == "delText") {
      buffer.append(xml_inner_text(*element));
    } else if (name == "tab") {
      buffer.append("\t");
    } else if (name == "br") {
      const std::string type = ascii_lower(xml_get_attr(*element, "type").value_or(""));
      // Page and column breaks are no inline content, and the text on both sides of one joins into
      // a single node. `BodyImport` looks for page breaks in the source itself.
      if (type == "page" || type == "column") continue;
      buffer.flush();
      out.push_back(node("hardBreak"));
    }
  }
  buffer.flush();
}

Json::Array convert_paragraph_content(const XmlElement& paragraph, const InlineContext& context) {
  Json::Array out;
  for (const XmlNode& child : paragraph.children) {
    const XmlElement* element = child.element();
    if (!element) continue;
    const std::string_view name = xml_local_name(element->name);
    if (name == "r") {
      convert_run(*element, context, {}, out);
    } else if (name == "ins" || name == "del") {
      // The number goes up for each wrapper, even one with its own id, so fallback ids may have
      // gaps but do not repeat.
      const Json::Array extra = {revision_mark(*element, name == "ins", ++context.revisions)};
      convert_runs_of(*element, context, extra, out);
    } else if (name == "hyperlink") {
      const auto target = link_target(*element, context);
      const Json::Array extra = target ? Json::Array{mark("link", Json::record({{"href", *target}}))} : Json::Array{};
      convert_runs_of(*element, context, extra, out);
    } else if (name == "oMath" || name == "oMathPara") {
      // Only `m:oMathPara` asks for display, the flag by which the body walk recognises an
      // equation that can become a block.
      if (Json equation = equation_node(*element, name == "oMathPara"); !equation.is_null()) {
        out.push_back(std::move(equation));
      }
    }
  }
  return out;
}

}  // namespace orvanta::docx
