// JATS to text: the titles and paragraphs of the abstract and the body.
#include "base/text.h"
#include "base/xml.h"
#include "commands/literature/fulltext/plain_text.h"

namespace orvanta::literature {
namespace {

class JatsConverter {
 public:
  explicit JatsConverter(size_t max_chars) : max_chars_(max_chars) {}

  PlainFulltext convert(std::string_view xml) {
    using Kind = XmlEvent::Kind;
    XmlReader reader(xml, {.match_end_tags = false});
    for (std::optional<XmlEvent> event; !result_.truncated && (event = reader.next());) {
      if (event->kind == Kind::text) {
        add_text(event->text);
      } else if (event->kind == Kind::reference) {
        add_reference(event->name);
      } else {
        end_piece();
        if (event->kind == Kind::start) start(event->name);
        if (event->kind == Kind::end) end(event->name);
      }
    }
    result_.text = join(parts_, "\n");
    return std::move(result_);
  }

 private:
  void add_text(std::string_view text) {
    if (!open_blocks_.empty() && !in_ref_list_) piece_ += text;
  }

  /// A character reference is part of its word or number; a named one stands apart.
  void add_reference(std::string_view name) {
    const bool stands_apart = !name.starts_with('#');
    if (stands_apart) end_piece();
    add_text(resolve_xml_reference(name).value_or(""));
    if (stands_apart) end_piece();
  }

  /// The pieces that inline elements cut a block into are joined by single spaces.
  void end_piece() {
    if (const std::string_view text = trim(piece_); !text.empty())
      block_.append(block_.empty() ? "" : " ").append(text);
    piece_.clear();
  }

  void start(std::string_view name) {
    enter_region(name, true);
    if ((name != "p" && name != "title") || !(in_body_ || in_abstract_) || in_ref_list_) return;
    // Lists and captions nest within paragraphs; the outer text goes before and after them.
    end_block();
    open_blocks_.push_back(name);
  }

  void end(std::string_view name) {
    enter_region(name, false);
    if (open_blocks_.empty() || open_blocks_.back() != name || in_ref_list_) return;
    end_block();
    open_blocks_.pop_back();
  }

  void enter_region(std::string_view name, bool inside) {
    if (name == "body") in_body_ = inside;
    if (name == "abstract") in_abstract_ = inside;
    if (name == "ref-list") in_ref_list_ = inside;
  }

  void end_block() {
    std::string text = to_valid_utf8(std::exchange(block_, {}));
    if (text.empty()) return;
    if (open_blocks_.back() == "title") {
      if (result_.headings.size() < kMaxHeadings) result_.headings.push_back(text);
      total_ += char_count(parts_.emplace_back(std::string("\n").append(kHeadingMark).append(text)));
      return;
    }
    total_ += char_count(text) + 1;
    result_.truncated = total_ > max_chars_;
    if (!result_.truncated) parts_.push_back(std::move(text));
  }

  size_t max_chars_;
  bool in_body_ = false;
  bool in_abstract_ = false;
  bool in_ref_list_ = false;
  std::vector<std::string_view> open_blocks_;
  std::string piece_;
  std::string block_;
  std::vector<std::string> parts_;
  size_t total_ = 0;
  PlainFulltext result_;
};

}  // namespace

PlainFulltext jats_xml_to_text(std::string_view xml, size_t max_chars) { return JatsConverter(max_chars).convert(xml); }

}  // namespace orvanta::literature
