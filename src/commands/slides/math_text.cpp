/*
 * Turns a LaTeX formula into runs of normal, subscript and superscript text written in Unicode.
 * The text is trimmed, its doubled backslashes reduced and its outer delimiters removed; then a
 * Walk reads it once from left to right and collects the segments. Arguments of commands and
 * scripts go back through the same conversion one level deeper, and a depth limit ends that
 * recursion. A second entry point flattens everything into one plain string, using Unicode's small
 * digits and letters for the scripts.
 */
#include "commands/slides/math_text.h"

#include <map>

#include "base/text.h"

namespace orvanta::slides {
namespace {

// Past this depth the text is returned as it stands, so deeply nested braces can't exhaust the
// stack.
constexpr int kMostNesting = 64;

// Command names without their backslash. Set operators and arrows bring their own spaces: x\in{A}
// gives "x ∈ A". \sqrt is a plain sign here, and the braces after it are dropped by the walk:
// \sqrt{x} gives "√x".
const std::map<std::string_view, std::string_view>& symbols() {
  static const std::map<std::string_view, std::string_view> table{{"alpha", "α"},
                                                                  {"beta", "β"},
                                                                  {"gamma", "γ"},
                                                                  {"delta", "δ"},
                                                                  {"epsilon", "ε"},
                                                                  {"varepsilon", "ε"},
                                                                  {"zeta", "ζ"},
                                                                  {"eta", "η"},
                                                                  {"theta", "θ"},
                                                                  {"vartheta", "ϑ"},
                                                                  {"iota", "ι"},
                                                                  {"kappa", "κ"},
                                                                  {"lambda", "λ"},
                                                                  {"mu", "μ"},
                                                                  {"nu", "ν"},
                                                                  {"xi", "ξ"},
                                                                  {"pi", "π"},
                                                                  {"varpi", "ϖ"},
                                                                  {"rho", "ρ"},
                                                                  {"varrho", "ϱ"},
                                                                  {"sigma", "σ"},
                                                                  {"varsigma", "ς"},
                                                                  {"tau", "τ"},
                                                                  {"upsilon", "υ"},
                                                                  {"phi", "φ"},
                                                                  {"varphi", "φ"},
                                                                  {"chi", "χ"},
                                                                  {"psi", "ψ"},
                                                                  {"omega", "ω"},
                                                                  {"Gamma", "Γ"},
                                                                  {"Delta", "Δ"},
                                                                  {"Theta", "Θ"},
                                                                  {"Lambda", "Λ"},
                                                                  {"Xi", "Ξ"},
                                                                  {"Pi", "Π"},
                                                                  {"Sigma", "Σ"},
                                                                  {"Upsilon", "Υ"},
                                                                  {"Phi", "Φ"},
                                                                  {"Psi", "Ψ"},
                                                                  {"Omega", "Ω"},
                                                                  {"pm", "±"},
                                                                  {"mp", "∓"},
                                                                  {"times", "×"},
                                                                  {"cdot", "·"},
                                                                  {"div", "÷"},
                                                                  {"leq", "≤"},
                                                                  {"le", "≤"},
                                                                  {"geq", "≥"},
                                                                  {"ge", "≥"},
                                                                  {"neq", "≠"},
                                                                  {"ne", "≠"},
                                                                  {"approx", "≈"},
                                                                  {"equiv", "≡"},
                                                                  {"sim", "∼"},
                                                                  {"simeq", "≃"},
                                                                  {"propto", "∝"},
                                                                  {"infty", "∞"},
                                                                  {"partial", "∂"},
                                                                  {"nabla", "∇"},
                                                                  {"sum", "∑"},
                                                                  {"prod", "∏"},
                                                                  {"int", "∫"},
                                                                  {"sqrt", "√"},
                                                                  {"forall", "∀"},
                                                                  {"exists", "∃"},
                                                                  {"ell", "ℓ"},
                                                                  {"hbar", "ℏ"},
                                                                  {"ldots", "…"},
                                                                  {"dots", "…"},
                                                                  {"cdots", "⋯"},
                                                                  {"langle", "⟨"},
                                                                  {"rangle", "⟩"},
                                                                  {"in", " ∈ "},
                                                                  {"notin", " ∉ "},
                                                                  {"subset", " ⊂ "},
                                                                  {"subseteq", " ⊆ "},
                                                                  {"cup", " ∪ "},
                                                                  {"cap", " ∩ "},
                                                                  {"to", " → "},
                                                                  {"rightarrow", " → "},
                                                                  {"leftarrow", " ← "},
                                                                  {"leftrightarrow", " ↔ "},
                                                                  {"Rightarrow", " ⇒ "},
                                                                  {"Leftarrow", " ⇐ "},
                                                                  {"Leftrightarrow", " ⇔ "},
                                                                  {"Re", "Re"},
                                                                  {"Im", "Im"},
                                                                  {"quad", "  "},
                                                                  {"qquad", "    "}};
  return table;
}

// Combining marks: each joins the character before it, so it has to be written after its base.
const std::map<std::string_view, std::string_view>& accents() {
  static const std::map<std::string_view, std::string_view> table{{"hat", "\u0302"}, {"bar", "\u0304"},
                                                                  {"vec", "\u20D7"}, {"tilde", "\u0303"},
                                                                  {"dot", "\u0307"}, {"ddot", "\u0308"}};
  return table;
}

// Styling commands whose argument is kept and whose style is dropped.
constexpr std::string_view kStyled[] = {"text",   "mathrm",       "mathbf",     "mathit", "mathcal",
                                        "mathbb", "operatorname", "boldsymbol", "bm"};
// Commands that leave no text. They take no argument, so \left( comes out as "(".
constexpr std::string_view kSilent[] = {"displaystyle", "textstyle", "rm", "bf", "it", "sf", "tt", "left", "right"};

// Both the hyphen and the true minus are keys, because the walk has already turned "-" into "−" by
// the time flatten looks a character up. Unicode has no small form for many letters; those missing
// here stay full size.
const std::map<char32_t, char32_t>& subscripts() {
  static const std::map<char32_t, char32_t> table{
      {U'0', U'₀'}, {U'1', U'₁'}, {U'2', U'₂'}, {U'3', U'₃'}, {U'4', U'₄'}, {U'5', U'₅'}, {U'6', U'₆'},
      {U'7', U'₇'}, {U'8', U'₈'}, {U'9', U'₉'}, {U'+', U'₊'}, {U'-', U'₋'}, {U'−', U'₋'}, {U'=', U'₌'},
      {U'(', U'₍'}, {U')', U'₎'}, {U'a', U'ₐ'}, {U'e', U'ₑ'}, {U'o', U'ₒ'}, {U'x', U'ₓ'}, {U'h', U'ₕ'},
      {U'k', U'ₖ'}, {U'l', U'ₗ'}, {U'm', U'ₘ'}, {U'n', U'ₙ'}, {U'p', U'ₚ'}, {U's', U'ₛ'}, {U't', U'ₜ'},
      {U'i', U'ᵢ'}, {U'r', U'ᵣ'}, {U'u', U'ᵤ'}, {U'v', U'ᵥ'}, {U'j', U'ⱼ'}};
  return table;
}

// Of the letters, just i and n are listed; a superscript such as T flattens to an ordinary T.
const std::map<char32_t, char32_t>& superscripts() {
  static const std::map<char32_t, char32_t> table{{U'0', U'⁰'}, {U'1', U'¹'}, {U'2', U'²'}, {U'3', U'³'}, {U'4', U'⁴'},
                                                  {U'5', U'⁵'}, {U'6', U'⁶'}, {U'7', U'⁷'}, {U'8', U'⁸'}, {U'9', U'⁹'},
                                                  {U'+', U'⁺'}, {U'-', U'⁻'}, {U'−', U'⁻'}, {U'=', U'⁼'}, {U'(', U'⁽'},
                                                  {U')', U'⁾'}, {U'*', U'⁎'}, {U'i', U'ⁱ'}, {U'n', U'ⁿ'}};
  return table;
}

// Joins normal text to a normal segment before it, so that a walk going character by character
// still yields one run. Scripts are not joined, and empty text adds nothing.
void push_math_segment(std::vector<MathSegment>& segments, SegmentKind kind, std::string_view text) {
  if (text.empty()) return;
  if (kind == SegmentKind::normal && !segments.empty() && segments.back().kind == SegmentKind::normal) {
    segments.back().content += text;
  } else {
    segments.push_back({kind, std::string(text)});
  }
}

// Reads one argument from `at` on, leading spaces skipped, and returns it with the index just
// after it. "{n+1}x" read from 0 gives "n+1" and 5. An argument is a brace group, a command or a
// single character; at the end of the text it is empty.
std::pair<std::u32string, size_t> read_script_argument(const std::u32string& c, size_t at) {
  while (at < c.size() && c[at] == U' ') ++at;
  if (at >= c.size()) return {{}, at};
  if (c[at] == U'{') {
    int depth = 1;
    for (size_t end = at + 1; end < c.size(); ++end) {
      // Steps over the character after a backslash, so that an escaped brace neither opens nor
      // closes a group.
      if (c[end] == U'\\')
        ++end;
      else if (c[end] == U'{')
        ++depth;
      else if (c[end] == U'}' && --depth == 0)
        return {c.substr(at + 1, end - at - 1), end + 1};
    }
    // A group that is never closed takes the rest of the text.
    return {c.substr(at + 1), c.size()};
  }
  // The command is taken by its name alone, backslash included: x^\alpha yields "\alpha", which
  // the caller converts in turn.
  if (c[at] == U'\\') {
    size_t end = at + 1;
    while (end < c.size() && is_ascii_alpha(c[end])) ++end;
    // A backslash before something other than a letter takes that one character, as in "\%". A
    // lone backslash at the end stays by itself.
    if (end == at + 1 && end < c.size()) ++end;
    return {c.substr(at, end - at), end};
  }
  // Without braces, one character is the whole argument, as in LaTeX: in x^10 only the 1 is
  // raised.
  return {c.substr(at, 1), at + 1};
}

constexpr size_t npos = std::u32string_view::npos;

// Reduces two backslashes to one where a letter or one of the listed signs follows, as in text
// that was escaped twice. Other pairs stay as they are, including one at the very end, where
// nothing follows to tell.
std::u32string collapse_doubled_backslashes(const std::u32string& c) {
  std::u32string out;
  for (size_t i = 0; i < c.size(); ++i) {
    const bool doubled = c[i] == U'\\' && i + 2 < c.size() && c[i + 1] == U'\\' &&
                         (is_ascii_alpha(c[i + 2]) || std::u32string_view(U" !,:;{|}").find(c[i + 2]) != npos);
    out.push_back(c[i]);
    // The first backslash is already copied; this skips the second.
    if (doubled) ++i;
  }
  return out;
}

// Removes one outer pair of delimiters and the spaces inside it, and returns other text unchanged.
std::string strip_delimiters(std::string text) {
  const auto inside = [&](size_t open, size_t close) {
    return trimmed(std::string_view(text).substr(open, text.size() - open - close));
  };
  // Tested before the single dollar, which would otherwise take just one from each side of
  // "$$x$$". The length check keeps the opening and closing signs from being the same characters.
  if (text.size() >= 4 && text.starts_with("$$") && text.ends_with("$$")) return inside(2, 2);
  if (text.size() >= 2 && text.starts_with('$') && text.ends_with('$')) return inside(1, 1);
  if (text.size() >= 4 && text.starts_with("\\(") && text.ends_with("\\)")) return inside(2, 2);
  if (text.size() >= 4 && text.starts_with("\\[") && text.ends_with("\\]")) return inside(2, 2);
  return text;
}

// Declared ahead because flatten and Walk call it, while it needs Walk itself.
std::vector<MathSegment> convert(std::string_view formula, int depth);

// Drops the kinds of the segments; a fraction uses it to judge whether a part needs brackets.
std::string joined_text(const std::vector<MathSegment>& segments) {
  std::string text;
  for (const MathSegment& segment : segments) text += segment.content;
  return text;
}

// Converts and then writes the scripts with Unicode forms: "H_2O" becomes "H₂O". A character
// without such a form is kept as it is, so no text is lost.
std::string flatten(std::string_view text, int depth) {
  std::string out;
  for (const MathSegment& segment : convert(text, depth)) {
    if (segment.kind == SegmentKind::normal) {
      out += segment.content;
      continue;
    }
    const auto& forms = segment.kind == SegmentKind::subscript ? subscripts() : superscripts();
    for (const char32_t c : to_chars(segment.content)) {
      const auto form = forms.find(c);
      append_char(out, form == forms.end() ? c : form->second);
    }
  }
  return out;
}

// One pass over the characters of one text. `at_` moves forward past whatever a step or an
// argument has used, and nested arguments get a Walk of their own through convert.
class Walk {
 public:
  Walk(std::u32string chars, int depth) : c_(std::move(chars)), depth_(depth) {}

  // Ends because each step uses up at least one character. The segments are moved out, so a Walk
  // is run once.
  std::vector<MathSegment> run() {
    while (at_ < c_.size()) step();
    return std::move(segments_);
  }

 private:
  void text(std::string_view piece) { push_math_segment(segments_, SegmentKind::normal, piece); }

  void step() {
    const char32_t c = c_[at_++];
    // Braces met here merely group and leave no trace; those around an argument are used up by
    // read_script_argument.
    if (c == U'{' || c == U'}') return;
    // A hyphen in a formula is a minus sign. Fraction and the script tables rely on this change.
    if (c == U'-') return text("−");
    if (c == U'_' || c == U'^') {
      auto [argument, next] = read_script_argument(c_, at_);
      at_ = next;
      // The argument is flattened, so a script within a script ends up in one segment: x_{a_1}
      // gives normal "x" and subscript "a₁".
      push_math_segment(segments_, c == U'_' ? SegmentKind::subscript : SegmentKind::superscript,
                        flatten(from_chars(argument), depth_ + 1));
      return;
    }
    if (c == U'\\') return command();
    std::string piece;
    append_char(piece, c);
    text(piece);
  }

  void command() {
    // A backslash at the very end adds nothing.
    if (at_ >= c_.size()) return;
    const char32_t c = c_[at_];
    if (!is_ascii_alpha(c)) {
      ++at_;
      // Spacing commands of different widths all become one ordinary space; the negative space \!
      // below becomes nothing.
      if (std::u32string_view(U" ,:;").find(c) != std::u32string_view::npos) return text(" ");
      if (c == U'!') return;
      if (c == U'|') return text("‖");
      // Any other sign stands for itself: "\%" gives "%" and "\{" gives a visible brace.
      std::string piece;
      append_char(piece, c);
      return text(piece);
    }
    // The name is the longest run of ASCII letters, so \alphax is looked up as "alphax" and not as
    // alpha followed by x.
    size_t end = at_;
    while (end < c_.size() && is_ascii_alpha(c_[end])) ++end;
    const std::string name = from_chars(c_.substr(at_, end - at_));
    // Set before named runs, since the command's arguments are read from here.
    at_ = end;
    named(name);
  }

  // Moves past what it reads, so two calls in a row give the first and the second argument.
  std::string next_argument() {
    auto [argument, next] = read_script_argument(c_, at_);
    at_ = next;
    return from_chars(argument);
  }

  // Tries the tables in turn and stops at the first match, so a name added to the symbols hides
  // the same name further down.
  void named(const std::string& name) {
    if (const auto symbol = symbols().find(name); symbol != symbols().end()) return text(symbol->second);
    if (std::ranges::find(kStyled, name) != std::end(kStyled)) {
      // The segments keep their kinds: \mathrm{x_1} still gives a normal "x" and a subscript "1".
      for (const MathSegment& segment : convert(next_argument(), depth_ + 1)) {
        push_math_segment(segments_, segment.kind, segment.content);
      }
      return;
    }
    if (const auto accent = accents().find(name); accent != accents().end()) {
      const std::string base = flatten(next_argument(), depth_ + 1);
      // With an empty base the mark is left out too, as it would otherwise settle on the character
      // before the command.
      if (!base.empty()) text(base + std::string(accent->second));
      return;
    }
    if (name == "frac" || name == "dfrac" || name == "tfrac") return fraction();
    if (std::ranges::find(kSilent, name) != std::end(kSilent)) {
      // Swallows the one space that merely ended the command's name, so "\displaystyle x" gives
      // "x".
      if (at_ < c_.size() && c_[at_] == U' ') ++at_;
      return;
    }
    // An unknown command shows its name without the backslash, which suits functions: "\sin x"
    // gives "sin x".
    text(name);
  }

  void fraction() {
    // Top and bottom are read in separate statements, because each reading moves the position on;
    // swapped, they would turn the fraction over.
    const std::vector<MathSegment> top = convert(next_argument(), depth_ + 1);
    const std::vector<MathSegment> bottom = convert(next_argument(), depth_ + 1);
    const auto part = [&](const std::vector<MathSegment>& segments) {
      const std::string joined = joined_text(segments);
      // Brackets keep the meaning on one line: \frac{a+b}{2} gives "(a+b)/2", while \frac{1}{2}
      // stays "1/2". Below three characters there are none, so a top of "−x" stays bare. The minus
      // needs its own test, being a multi-byte character that find_first_of can't look for in a
      // set of bytes.
      const bool wrap =
          char_count(joined) >= 3 && (joined.find_first_of("+- ") != std::string::npos || contains(joined, "−"));
      if (wrap) text("(");
      // Added segment by segment, so scripts inside the fraction stay scripts.
      for (const MathSegment& segment : segments) push_math_segment(segments_, segment.kind, segment.content);
      if (wrap) text(")");
    };
    part(top);
    text("/");
    part(bottom);
  }

  std::u32string c_;
  // How many conversions enclose this one; every nested call passes it on plus one.
  int depth_;
  // Index of the next character not yet read.
  size_t at_ = 0;
  std::vector<MathSegment> segments_;
};

// Prepares the text and walks it. Blank input gives no segments, and so does "$$", which is empty
// once its dollars are gone. Nested arguments pass through the same preparation.
std::vector<MathSegment> convert(std::string_view formula, int depth) {
  std::string text = trimmed(formula);
  if (text.empty()) return {};
  // Beyond the limit the text comes back as one normal segment, its markup still in it.
  if (depth > kMostNesting) return {{SegmentKind::normal, text}};
  text = trimmed(from_chars(collapse_doubled_backslashes(to_chars(text))));
  text = strip_delimiters(text);
  return Walk(to_chars(text), depth).run();
}

}  // namespace

// Starts at depth 0 and leaves the scripts as segments of their own, so that the caller can set
// them itself.
std::vector<MathSegment> latex_to_unicode_segments(std::string_view formula) { return convert(formula, 0); }

// For places that take just one plain string: "x^2" gives "x²".
std::string flatten_script_text(std::string_view text) { return flatten(text, 0); }

}  // namespace orvanta::slides
