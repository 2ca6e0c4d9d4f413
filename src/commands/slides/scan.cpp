/*
 * Reads a slide's SVG in one pass over its XML events and collects facts for the audit: images,
 * shapes, formulas, text stacks, large numbers and math left as plain text. Opening a tag updates
 * the counts and, if it has content, pushes it on a stack whose flags drive the depth counters;
 * closing it takes them back. A text element is gathered in text_ and judged when it closes, and
 * consecutive single lines are linked through chain_. The layout signature is built from the
 * totals, so it comes after the last event.
 */
#include "commands/slides/scan.h"

#include <charconv>
#include <cmath>
#include <set>

#include "base/files.h"
#include "base/text.h"
#include "base/url.h"
#include "base/xml.h"
#include "commands/svg/attributes.h"

namespace orvanta::slides {
namespace {

// Names without the backslash. They are compared whole and with case, so "\pi" is found and
// "\pipe" is not.
constexpr std::string_view kLatexCommands[] = {
    "ne",     "le",     "ge",     "pm",     "mp",     "mu",      "nu",      "xi",      "pi",         "Xi",
    "Pi",     "sum",    "int",    "neq",    "leq",    "geq",     "eta",     "rho",     "tau",        "phi",
    "chi",    "psi",    "Phi",    "Psi",    "hat",    "bar",     "vec",     "dot",     "frac",       "sqrt",
    "prod",   "cdot",   "beta",   "zeta",   "iota",   "text",    "ddot",    "left",    "dfrac",      "tfrac",
    "nabla",  "infty",  "equiv",  "times",  "alpha",  "gamma",   "delta",   "theta",   "kappa",      "sigma",
    "omega",  "Gamma",  "Delta",  "Theta",  "Sigma",  "Omega",   "tilde",   "right",   "approx",     "lambda",
    "varphi", "Lambda", "mathrm", "mathbf", "mathbb", "partial", "epsilon", "mathcal", "varepsilon", "operatorname"};

// The cap that push_unique_finding puts on each list it fills; further findings are dropped
// silently.
constexpr size_t kMostFindings = 8;

// Content of these elements is not drawn directly, so text inside them is not searched for math
// and shapes inside them are not counted.
constexpr std::string_view kIgnoredContainers[] = {"desc", "defs", "title", "style", "script", "metadata"};
// Keeps file names from passing as subscripts: "a_1.png" would otherwise look like a letter with
// an index.
constexpr std::string_view kFileEndings[] = {".svg", ".png", ".jpg",  ".jpeg", ".pdf",
                                             ".py",  ".md",  ".json", ".csv",  ".tex"};

bool is_alnum(char32_t c) { return is_ascii_alnum(c); }
bool is_signlike(char32_t c) { return c == U'\u2212' || c == U'\u2213' || c == U'\u00B1'; }

// A number left empty means that the attribute is absent or not a plain length, such as "50%".
// Texts that are absent stay empty.
struct Attributes {
  std::optional<double> x, y, dy, rx, ry, width, height, font_size;
  std::string fill, font_family, font_weight, role, slot_kind, replace_with, href, inline_formula;
  bool native_data = false;
  bool crafted_mark = false;
};

// Values that get compared are put in lower case. The link and the formula keep theirs, since a
// file name and a LaTeX command depend on it.
Attributes read_attributes(std::string_view text, bool is_image) {
  Attributes read;
  for (const svg::XmlAttribute& attribute : svg::parse_xml_attributes(text)) {
    const auto value = svg::unescape_xml_value(attribute.raw);
    // A value that cannot be unescaped is treated as if the attribute were absent.
    if (!value) continue;
    const std::string_view name = attribute.name;
    const auto length = [&](std::optional<double>& target) { target = parse_plain_length(*value); };
    if (name == "x")
      length(read.x);
    else if (name == "y")
      length(read.y);
    else if (name == "dy")
      length(read.dy);
    else if (name == "rx")
      length(read.rx);
    else if (name == "ry")
      length(read.ry);
    else if (name == "width")
      length(read.width);
    else if (name == "height")
      length(read.height);
    else if (name == "font-size")
      length(read.font_size);
    else if (name == "fill")
      read.fill = ascii_lower(trim(*value));
    else if (name == "font-family")
      read.font_family = ascii_lower(trim(*value));
    else if (name == "font-weight")
      read.font_weight = ascii_lower(trim(*value));
    else if (name == "data-pptx-role")
      read.role = ascii_lower(*value);
    else if (name == "data-pptx-slot-kind")
      read.slot_kind = ascii_lower(*value);
    else if (name == "data-pptx-replace-with")
      read.replace_with = ascii_lower(*value);
    else if ((name == "href" || name == "xlink:href") && is_image)
      read.href = *value;
    else if (name == "data-pptx-inline-formula")
      read.inline_formula = trimmed(*value);
    else if (name == "data-pptx-fallback-sha256")
      read.native_data |= !is_blank(*value);
    else if (name == "data-pptx-native-authority")
      read.native_data |= equals_ignore_ascii_case(*value, "json");
    else if (name == "data-pptx-shape-type" || name == "data-pptx-preset-shape" ||
             name == "data-pptx-custom-geometry") {
      // Any one of the three attributes with a value is enough; a blank one does not undo an
      // earlier hit.
      read.crafted_mark |= !is_blank(*value);
    }
  }
  return read;
}

// The flags record which depth counters this element raised, so that close_tag lowers exactly
// those.
struct OpenElement {
  std::string name;
  bool formula_block = false;
  bool inline_formula = false;
  bool ignored_container = false;
  bool chart_table_region = false;
};

// What is known of the text element now open. line_tspans counts the tspans that begin a new line,
// and direct_text tells whether text stood outside any tspan.
struct TextRecord {
  std::optional<double> x, y, font_size;
  std::string fill_key;
  std::string sample;
  std::set<std::string> tspan_styles;
  uint64_t line_tspans = 0;
  bool direct_text = false;
};

// The latest single-line text of a possible column, and how many lines the column has so far. It
// finds paragraphs built from separate text elements.
struct LineChain {
  double x = 0, y = 0, size = 0;
  std::string fill_key;
  uint64_t length = 0;
};

std::u32string chars_of(std::string_view text) { return to_chars(text); }

void scan_commands(const std::u32string& c, std::vector<std::string>& found) {
  for (size_t i = 0; i + 1 < c.size();) {
    if (c[i] != U'\\' || !is_ascii_alpha(c[i + 1])) {
      ++i;
      continue;
    }
    // Takes the whole run of letters as the name: "\frac12" gives "frac", while "\alphabet" is
    // looked up in full and not found as "\alpha".
    size_t end = i + 1;
    while (end < c.size() && is_ascii_alpha(c[end])) ++end;
    const std::string name = from_chars(c.substr(i + 1, end - i - 1));
    if (std::ranges::find(kLatexCommands, name) != std::end(kLatexCommands)) {
      push_unique_finding(found, "\\" + name);
    }
    i = end;
  }
}

// Reports pairs of dollar signs with 1 to 47 characters between them, at least one being a
// backslash, "_" or "^". So "$x^2$" is found, while "$5 and $6" is taken for prices.
void scan_dollars(const std::u32string& c, std::vector<std::string>& found) {
  for (size_t i = 0; i < c.size();) {
    const size_t k = c[i] == U'$' ? c.find(U'$', i + 1) : std::u32string::npos;
    if (k == std::u32string::npos) {
      ++i;
      continue;
    }
    const std::u32string content = c.substr(i + 1, k - i - 1);
    if (!content.empty() && content.size() <= 47 && content.find_first_of(U"\\_^") != std::u32string::npos) {
      push_unique_finding(found, "$" + from_chars(content) + "$");
    }
    // Both signs are used up, so a closing one is not read again as the opening of the next pair.
    i = k + 1;
  }
}

bool exponent_char(char32_t c) {
  return is_alnum(c) || c == U'(' || c == U')' || c == U'+' || c == U'-' || is_signlike(c);
}

// Needs a character on both sides of i, which the loop in scan_scripts ensures. The finding starts
// up to two characters before the "^" and takes at most eight after it: "E=mc^2" has its "^" at 4
// and gives "mc^2".
void scan_superscript(const std::u32string& c, size_t i, std::vector<std::string>& found) {
  const char32_t before = c[i - 1];
  const char32_t after = c[i + 1];
  if (before == U'^' || after == U'^') return;
  if (!(is_alnum(before) || is_greek_math_letter(before) || before == U')' || before == U']' || before == U'|')) return;
  if (!(is_alnum(after) || is_greek_math_letter(after) || after == U'(' || after == U'+' || after == U'-' ||
        is_signlike(after))) {
    return;
  }
  size_t end = i + 1;
  while (end < c.size() && end - (i + 1) < 8 && exponent_char(c[end])) ++end;
  const size_t start = i >= 2 ? i - 2 : 0;
  push_unique_finding(found, from_chars(c.substr(start, end - start)));
}

bool subscript_left_char(char32_t c) {
  return is_alnum(c) || is_greek_math_letter(c) || c == U'\'' || c == U'.' || c == U':' || c == U'_' ||
         c == U'\u00B1' || c == U'\u2213' || c == U'\u2032';
}

bool subscript_right_char(char32_t c) {
  return is_alnum(c) || is_greek_math_letter(c) || c == U'*' || c == U'+' || c == U'-' || c == U'.' || c == U'_' ||
         c == U'\u00B1' || c == U'\u221E' || c == U'\u2213';
}

// Reports a single letter or a Greek letter with an index. "x_max" is found; "x_total" is not, as
// a Latin letter allows four characters after the "_"; "file_name" is left at once, having more
// than two before it.
void scan_subscript(const std::u32string& c, size_t i, std::vector<std::string>& found) {
  // A finding has at most two characters before the "_" and no other "_" on either side, so neither side is read
  // further than that decides: a long run of names joined by "_" costs as little as a short one.
  size_t left = i;
  while (left > 0 && i - left <= 2 && subscript_left_char(c[left - 1])) --left;
  if (i - left > 2) return;
  size_t right = i + 1;
  while (right < c.size() && c[right] != U'_' && subscript_right_char(c[right])) ++right;
  // A second "_" marks a joined name such as "a_b_c", not an index.
  if (right < c.size() && c[right] == U'_') return;
  const std::string token = from_chars(c.substr(left, right - left));
  const std::string lowered = ascii_lower(token);
  if (contains(lowered, "://")) return;
  if (std::ranges::any_of(kFileEndings, [&](std::string_view ending) { return lowered.ends_with(ending); })) return;
  const std::u32string before = c.substr(left, i - left);
  const std::u32string after = c.substr(i + 1, right - i - 1);
  if (before.empty() || after.empty() || before.find(U'_') != std::u32string::npos ||
      after.find(U'_') != std::u32string::npos || before.size() > 2) {
    return;
  }
  const bool greek =
      is_greek_math_letter(before[0]) && (before.size() == 1 || before[1] == U'\'' || before[1] == U'*' ||
                                          before[1] == U'\u00B1' || before[1] == U'\u2032' || before[1] == U'\u2213');
  const bool letter =
      before.size() == 1 && is_ascii_alpha(before[0]) && after.size() <= 4 && after.find(U'.') == std::u32string::npos;
  if (greek || letter) push_unique_finding(found, token);
}

void scan_scripts(const std::u32string& c, std::vector<std::string>& found) {
  // Where the next "}" is, found once for all the groups that it may close.
  size_t close = 0;
  // Starts at 1 and ends before the last character, so both neighbours exist for the calls below.
  for (size_t i = 1; i + 1 < c.size() && found.size() < kMostFindings; ++i) {
    if (c[i] != U'^' && c[i] != U'_') continue;
    if (c[i + 1] == U'{') {
      // Searches again only if the remembered "}" lies before this group. Once none is left, npos
      // is kept, because a later search could not find one either. This keeps text with many open
      // groups from being read over and over.
      if (close != std::u32string::npos && close < i + 2) close = c.find(U'}', i + 2);
      // A closed group is reported with its brace: in "x_{ij}" the "_" is at 1 and the "}" at 5,
      // so the end is 6 and the whole is taken. An unclosed one is cut 12 characters after its
      // sign.
      const size_t end = std::min(close == std::u32string::npos ? i + 12 : close + 1, c.size());
      push_unique_finding(found, from_chars(c.substr(i - 1, end - (i - 1))));
    } else if (c[i] == U'^') {
      scan_superscript(c, i, found);
    } else {
      scan_subscript(c, i, found);
    }
  }
}

// Good for one document: run moves the result out and the counters are not reset.
class Scanner {
 public:
  Scanner(const Path& base) : base_(base) {}

  SlideSvgScan run(std::string_view text) {
    XmlReader reader(text);
    while (const auto event = reader.next()) {
      // Broken XML ends the reading but not the scan; what was found up to there is still returned
      // with a signature.
      if (event->kind == XmlEvent::Kind::error) break;
      if (event->kind == XmlEvent::Kind::start || event->kind == XmlEvent::Kind::empty) {
        open_tag(*event, event->kind == XmlEvent::Kind::start);
      } else if (event->kind == XmlEvent::Kind::end) {
        close_tag();
      } else if (event->kind == XmlEvent::Kind::text) {
        take_text(event->text);
      }
    }
    finish();
    return std::move(scan_);
  }

 private:
  void open_tag(const XmlEvent& event, bool pushed) {
    OpenElement element{.name = svg::local_name(event.name)};
    const Attributes read = read_attributes(event.text, element.name == "image");
    if (read.crafted_mark) scan_.crafted_visuals = true;
    if (!read.inline_formula.empty()) {
      ++scan_.formula_count;
      element.inline_formula = true;
      const std::string& formula = read.inline_formula;
      // A fraction, or an equation of more than 34 characters, is listed as too complex to stand
      // inline.
      if (contains(formula, "\\frac") || contains(formula, "\\dfrac") ||
          (char_count(formula) > 34 && contains(formula, "="))) {
        push_unique_finding(scan_.complex_inline_formulas, formula);
      }
    }
    // Both calls come before this element's own flags raise the depths, so it is judged by its
    // ancestors alone. A path that is itself marked as a formula still counts as a path.
    annotate(read, element);
    by_name(element.name, read);
    // An element without content is not pushed, so it must not raise a depth that no close_tag
    // would lower.
    if (!pushed) return;
    element.ignored_container = std::ranges::find(kIgnoredContainers, element.name) != std::end(kIgnoredContainers);
    formula_depth_ += element.formula_block;
    inline_depth_ += element.inline_formula;
    ignored_depth_ += element.ignored_container;
    region_depth_ += element.chart_table_region;
    stack_.push_back(std::move(element));
  }

  void annotate(const Attributes& read, OpenElement& element) {
    if (read.replace_with == "formula") {
      ++scan_.formula_count;
      ++formula_blocks_;
      element.formula_block = true;
    } else if (read.replace_with == "chart" || read.replace_with == "table") {
      // A chart or table counts as native when it carries a fallback hash or names json as its
      // authority, and as plain otherwise. The slot kind below counts as native without either.
      ++(read.native_data ? scan_.native_chart_table_count : scan_.plain_chart_table_count);
      chart_or_table_ = true;
      element.chart_table_region = true;
    }
    if (read.slot_kind == "chart" || read.slot_kind == "table") {
      ++scan_.native_chart_table_count;
      chart_or_table_ = true;
      element.chart_table_region = true;
    }
  }

  void by_name(const std::string& name, const Attributes& read) {
    if (name == "path") {
      // A path inside a formula is a drawn glyph, not artwork, so it is left out entirely. One
      // inside an ignored container such as defs still marks the slide as crafted, but is not
      // counted as a shape.
      if (formula_depth_ == 0) {
        scan_.crafted_visuals = true;
        if (ignored_depth_ == 0) ++scan_.vector_shape_count;
      }
    } else if (name == "circle" || name == "ellipse" || name == "polygon" || name == "polyline") {
      scan_.crafted_visuals = true;
      if (ignored_depth_ == 0 && formula_depth_ == 0) ++scan_.vector_shape_count;
    } else if (name == "filter" || name == "marker" || name == "lineargradient" || name == "radialgradient") {
      scan_.crafted_visuals = true;
    } else if (name == "rect") {
      rectangle(read);
    } else if (name == "image") {
      image(read);
    } else if (name == "text" && formula_depth_ == 0 && region_depth_ == 0) {
      text_start(read);
    } else if (name == "tspan" && text_) {
      tspan(read);
    }
  }

  void rectangle(const Attributes& read) {
    const double w = read.width.value_or(0);
    const double h = read.height.value_or(0);
    // Either the role or a size of at least 1200 by 680 makes a background. Missing sizes count as
    // 0 and so match no size rule here.
    const bool background = read.role == "background" || (w >= 1200 && h >= 680);
    if (background && is_dark_hex_color(read.fill)) scan_.dark_background = true;
    const bool thin_bar = region_depth_ == 0 && !background &&
                          ((w >= 2 && w <= 7 && h >= 36) || (h >= 2 && h <= 6 && w >= 24 && w <= 140));
    if (thin_bar) ++scan_.thin_bar_count;
    // Rounded corners count as crafted work, but not on a thin bar, which is reported as
    // decoration instead.
    if (!thin_bar && (read.rx.value_or(0) > 0.5 || read.ry.value_or(0) > 0.5)) scan_.crafted_visuals = true;
    // Sides and area must both suffice: 120 by 200 is exactly 24000 and a card, while 300 by 70 is
    // 21000 and is not.
    if (!background && h >= 70 && w >= 120 && w * h >= 24000) ++cards_;
  }

  void image(const Attributes& read) {
    // An image of this size is taken as a dark background without looking at its pixels.
    if (read.width && read.height && *read.width >= 1200 && *read.height >= 680) scan_.dark_background = true;
    const std::string reference = trimmed(read.href);
    if (reference.empty()) return;
    const std::string lowered = ascii_lower(reference);
    // Remote images are just listed, not fetched. Embedded ones count as real by their prefix, and
    // anything else must exist as a file or is listed as broken.
    if (lowered.starts_with("http://") || lowered.starts_with("https://")) {
      scan_.remote_images.push_back(reference);
    } else if (lowered.starts_with("data:image/")) {
      ++scan_.real_image_count;
    } else if (is_file(local_reference(reference))) {
      ++scan_.real_image_count;
    } else {
      scan_.broken_images.push_back(reference);
    }
  }

  Path local_reference(std::string_view reference) const {
    // The query and fragment are cut off before decoding, so that an encoded "#" stays in the file
    // name: "a%231.png?v=2" becomes "a#1.png". If decoding gives invalid UTF-8, the undecoded part
    // is used.
    const std::string_view part = reference.substr(0, reference.find_first_of("?#"));
    std::string decoded = percent_decode(part);
    if (!is_valid_utf8(decoded)) decoded = std::string(part);
    const Path path(decoded);
    return path.is_absolute() ? path : base_ / path;
  }

  void text_start(const Attributes& read) {
    if (read.font_size && *read.font_size >= 24 &&
        (contains(read.font_family, "simsun") || contains(read.font_family, "宋体"))) {
      ++scan_.serif_title_count;
    }
    text_ = TextRecord{.x = read.x, .y = read.y, .font_size = read.font_size, .fill_key = read.fill};
  }

  void tspan(const Attributes& read) {
    // An own x, or a step down of more than 6, begins a new line; smaller steps are shifts within
    // a line.
    if (read.x || (read.dy && *read.dy > 6)) ++text_->line_tspans;
    if (!read.fill.empty() || !read.font_weight.empty()) {
      text_->tspan_styles.insert(fmt::format("{}|{}", read.fill, read.font_weight));
    }
  }

  // Elements are popped by order, without comparing names. An end tag with nothing open is
  // ignored.
  void close_tag() {
    if (stack_.empty()) return;
    const OpenElement element = std::move(stack_.back());
    stack_.pop_back();
    const auto lower = [](uint64_t& depth, bool flag) {
      if (flag && depth > 0) --depth;
    };
    lower(formula_depth_, element.formula_block);
    lower(inline_depth_, element.inline_formula);
    lower(ignored_depth_, element.ignored_container);
    lower(region_depth_, element.chart_table_region);
    if (element.name == "text" && text_) close_text();
  }

  void take_text(std::string_view raw) {
    if (!is_valid_utf8(raw)) return;
    const std::string piece = trimmed(decode_basic_entities(raw));
    if (piece.empty()) return;
    if (text_) {
      // True when the innermost open element is the text itself and not a tspan in it.
      if (!stack_.empty() && stack_.back().name == "text") text_->direct_text = true;
      // Pieces are added whole until the sample exceeds 47 bytes. That is ample, as close_text
      // uses samples of at most 12 characters.
      if (text_->sample.size() <= 47) {
        if (!text_->sample.empty()) text_->sample += ' ';
        text_->sample += piece;
      }
    }
    // Formulas and ignored containers may hold LaTeX by right, so only visible text outside them
    // is searched. Each piece is searched alone, so math split over several tspans is not joined.
    if (ignored_depth_ == 0 && formula_depth_ == 0 && inline_depth_ == 0 && char_count(piece) >= 2) {
      std::vector<std::string> found;
      const std::u32string c = chars_of(piece);
      scan_commands(c, found);
      scan_dollars(c, found);
      scan_scripts(c, found);
      for (const std::string& finding : found) push_unique_finding(scan_.raw_math, finding);
    }
  }

  void close_text() {
    // The record is taken out first, so that each return below leaves no text open.
    TextRecord record = std::move(*text_);
    text_.reset();
    if (record.tspan_styles.size() >= 2) scan_.crafted_visuals = true;
    const double size = record.font_size.value_or(18);
    // Keeps short texts with a digit set at 34 or larger, such as "98.5%". Lower case makes "3X"
    // and "3x" one entry.
    if (size >= 34) {
      const std::string sample = ascii_lower(trim(record.sample));
      const size_t length = char_count(sample);
      if (length >= 1 && length <= 12 && std::ranges::any_of(sample, [](char c) { return is_ascii_digit(c); }) &&
          std::ranges::find(scan_.kpi_numbers, sample) == scan_.kpi_numbers.end()) {
        scan_.kpi_numbers.push_back(sample);
      }
    }
    // Stacks are looked for in sizes 11 to 26. Other text breaks the column, while a text without
    // a size counts as 18 and stays in.
    if (size < 11 || size > 26) {
      chain_.reset();
      return;
    }
    // Text standing before the tspans is a line of its own: direct text and four line tspans make
    // 5. Without line tspans the result is 0 and the text is treated as a single line.
    const uint64_t lines = record.line_tspans + (record.line_tspans != 0 && record.direct_text ? 1 : 0);
    if (lines >= 5) {
      // Five lines in one style are a plain stack. Mixed styles show some structure and just end
      // the column, as do texts of two to four lines.
      if (record.tspan_styles.size() <= 1)
        scan_.longest_text_stack = std::max(scan_.longest_text_stack, lines);
      else
        chain_.reset();
    } else if (lines >= 2) {
      chain_.reset();
    } else {
      single_line(record, size);
    }
  }

  void single_line(const TextRecord& record, double size) {
    if (!record.x || !record.y) {
      chain_.reset();
      return;
    }
    uint64_t length = 1;
    if (chain_) {
      const double rise = *record.y - chain_->y;
      // Compares with the line just before: nearly the same x and size, the same fill, and 16 to
      // 56 further down. From y 200 to 228 at x 100 the rise is 28, so the length goes from 1 to
      // 2.
      const bool continues = std::abs(*record.x - chain_->x) <= 4 && std::abs(size - chain_->size) <= 1 && rise >= 16 &&
                             rise <= 56 && record.fill_key == chain_->fill_key;
      if (continues) {
        length = chain_->length + 1;
        // A column is recorded from its fifth line on, the same limit as for tspans in close_text.
        if (length > 4) scan_.longest_text_stack = std::max(scan_.longest_text_stack, length);
      }
    }
    // This line becomes the one to compare with, starting a new column of length 1 if it did not
    // continue the old one.
    chain_ = LineChain{*record.x, *record.y, size, record.fill_key, length};
  }

  // Slides with equal signatures have the same coarse layout. Two images, a table, no formula
  // block, crafted shapes and three cards give "img2|tbl1|eq0|craft1|cards1"; inline formulas do
  // not affect it.
  void finish() {
    const uint64_t images = scan_.real_image_count;
    const std::string bucket = images >= 3 ? "img3+" : fmt::format("img{}", images);
    scan_.layout_signature =
        fmt::format("{}|tbl{}|eq{}|craft{}|cards{}", bucket, chart_or_table_ ? 1 : 0, formula_blocks_ > 0 ? 1 : 0,
                    scan_.crafted_visuals ? 1 : 0, cards_ > 1 ? 1 : 0);
  }

  Path base_;
  SlideSvgScan scan_;
  std::vector<OpenElement> stack_;
  // How many open elements of each kind surround the current place. They are counters, not flags,
  // so leaving an inner one does not end the outer.
  uint64_t formula_depth_ = 0, inline_depth_ = 0, ignored_depth_ = 0, region_depth_ = 0;
  std::optional<TextRecord> text_;
  std::optional<LineChain> chain_;
  uint64_t formula_blocks_ = 0;
  uint64_t cards_ = 0;
  bool chart_or_table_ = false;
};

}  // namespace

// Relative images are resolved against the slide's own folder. The fallback serves a path without
// one, such as a bare "slide_01.svg".
SlideSvgScan scan_slide_svg(std::string_view svg_text, const Path& slide_path, const Path& fallback_dir) {
  const Path parent = slide_path.parent_path();
  const bool has_parent = !parent.empty() && slide_path != slide_path.root_path();
  return Scanner(has_parent ? parent : fallback_dir).run(svg_text);
}

std::string decode_basic_entities(std::string_view text) {
  std::string decoded(text);
  // "&amp;" must come last: "&amp;lt;" then gives "&lt;" as written, whereas replacing it first
  // would go on to yield "<".
  for (const auto& [entity, plain] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    decoded = replace_all(decoded, entity, plain);
  }
  return decoded;
}

// Units are dropped without conversion, so "12px" and "12pt" both give 12.
std::optional<double> parse_plain_length(std::string_view text) {
  text = trim(text);
  text = without_trailing(text, "px");
  text = without_trailing(text, "pt");
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, which rejects "50%" and "1em". from_chars also accepts
  // "inf" and "nan", hence the test for finite values.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Accepts three or six hex digits after "#". Named colours, gradients and an empty fill are not
// dark.
bool is_dark_hex_color(std::string_view text) {
  text = trim(text);
  if (!text.starts_with('#')) return false;
  const std::string_view digits = text.substr(1);
  if ((digits.size() != 3 && digits.size() != 6) ||
      !std::ranges::all_of(digits, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
    return false;
  }
  const auto channel = [&](size_t index) {
    // A short digit stands for itself doubled, and 17 times its value does that: "a" is 10 and
    // gives 170, the same as "aa".
    if (digits.size() == 3) return 17 * std::stoi(std::string(1, digits[index]), nullptr, 16);
    return std::stoi(std::string(digits.substr(index * 2, 2)), nullptr, 16);
  };
  // Weighted brightness from 0 to 1. "#333333" has 51 in each channel, gives 0.2 and is dark;
  // "#555555" gives 85 / 255 = 0.33 and is not.
  return (0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2)) / 255 < 0.32;
}

// Compares after trimming, so findings that differ just in outer spaces are kept once.
void push_unique_finding(std::vector<std::string>& findings, std::string_view finding) {
  const std::string text = trimmed(finding);
  if (text.empty() || findings.size() >= kMostFindings || std::ranges::find(findings, text) != findings.end()) return;
  findings.push_back(text);
}

// Covers the Greek capitals and small letters, their variant forms used in math, and the signs for
// partial derivative and nabla.
bool is_greek_math_letter(char32_t c) {
  return (c >= 0x391 && c <= 0x3A9) || (c >= 0x3B1 && c <= 0x3C9) || c == 0x3D1 || c == 0x3D5 || c == 0x3D6 ||
         c == 0x3F1 || c == 0x3F5 || c == 0x2202 || c == 0x2207;
}

}  // namespace orvanta::slides
