/*
 * Converts TeX markup to plain Unicode text and splits BibTeX name lists. TexReader walks the text
 * once with a single position and a single output: read_one chooses by the next character, groups
 * recurse, and commands are looked up in the tables. Where a command needs its argument as a
 * string, read_argument lends it an empty output for the time. Name lists are split before
 * conversion, because the braces that protect an "and" disappear in it.
 */
#include "commands/library/import/tex_text.h"

#include "base/text.h"

namespace orvanta::library {
namespace {

/// An accent command, the letters that have a precomposed form with it, those forms, and the combining mark for the
/// rest.
struct Accent {
  std::string_view command;
  // Runs parallel to composed: the letter at one index has its accented form at the same index, so
  // a letter must be added to both at the same place.
  std::string_view bases;
  std::u32string_view composed;
  // Follows the base in the output, as Unicode requires of combining marks.
  char32_t mark;
};

constexpr Accent kAccents[] = {
    {"'", "AEIOUYaeiouyCcNnSsZzLlRrGgKkMmPpWw", U"ÁÉÍÓÚÝáéíóúýĆćŃńŚśŹźĹĺŔŕǴǵḰḱḾḿṔṕẂẃ", 0x301},
    {"`", "AEIOUaeiouNnWwYy", U"ÀÈÌÒÙàèìòùǸǹẀẁỲỳ", 0x300},
    {"^", "AEIOUaeiouCcGgHhJjSsWwYyZz", U"ÂÊÎÔÛâêîôûĈĉĜĝĤĥĴĵŜŝŴŵŶŷẐẑ", 0x302},
    {"\"", "AEIOUaeiouYyHhWwXxt", U"ÄËÏÖÜäëïöüŸÿḦḧẄẅẌẍẗ", 0x308},
    {"~", "ANOanoIiUuEeYy", U"ÃÑÕãñõĨĩŨũẼẽỸỹ", 0x303},
    {"=", "AEIOUaeiouGgYy", U"ĀĒĪŌŪāēīōūḠḡȲȳ", 0x304},
    {".", "CcEeGgIZzAaBbDdFfHhMmNnPpRrSsTtWwXxYy", U"ĊċĖėĠġİŻżȦȧḂḃḊḋḞḟḢḣṀṁṄṅṖṗṘṙṠṡṪṫẆẇẊẋẎẏ", 0x307},
    {"u", "AaEeGgIiOoUu", U"ĂăĔĕĞğĬĭŎŏŬŭ", 0x306},
    {"v", "CcDdEeNnRrSsTtZzAaIiOoUuGgKkLlHhj", U"ČčĎďĚěŇňŘřŠšŤťŽžǍǎǏǐǑǒǓǔǦǧǨǩĽľȞȟǰ", 0x30C},
    {"H", "OoUu", U"ŐőŰű", 0x30B},
    {"c", "CcSsTtEeGgKkLlNnRr", U"ÇçŞşŢţȨȩĢģĶķĻļŅņŖŗ", 0x327},
    {"k", "AaEeIiUuOo", U"ĄąĘęĮįŲųǪǫ", 0x328},
    {"r", "AaUuwy", U"ÅåŮůẘẙ", 0x30A},
    {"d", "AaEeIiOoUuHhSsTtZzNnMmRrDdLl", U"ẠạẸẹỊịỌọỤụḤḥṢṣṬṭẒẓṆṇṂṃṚṛḌḍḶḷ", 0x323},
    {"b", "BbDdKkLlNnRrTtZz", U"ḆḇḎḏḴḵḺḻṈṉṞṟṮṯẔẕ", 0x331},
    {"t", "", U"", 0x361},
};

using Symbol = std::pair<std::string_view, std::string_view>;

/// Control words that stand for a character or a name.
constexpr Symbol kWords[] = {
    {"ss", "ß"},
    {"SS", "SS"},
    {"o", "ø"},
    {"O", "Ø"},
    {"ae", "æ"},
    {"AE", "Æ"},
    {"oe", "œ"},
    {"OE", "Œ"},
    {"aa", "å"},
    {"AA", "Å"},
    {"l", "ł"},
    {"L", "Ł"},
    {"i", "ı"},
    {"j", "ȷ"},
    {"dh", "ð"},
    {"DH", "Ð"},
    {"th", "þ"},
    {"TH", "Þ"},
    {"ng", "ŋ"},
    {"NG", "Ŋ"},
    {"dj", "đ"},
    {"DJ", "Đ"},
    {"textendash", "–"},
    {"textemdash", "—"},
    {"emdash", "—"},
    {"endash", "–"},
    {"ldots", "…"},
    {"dots", "…"},
    {"textellipsis", "…"},
    {"textquoteleft", "‘"},
    {"textquoteright", "’"},
    {"textquotedblleft", "“"},
    {"textquotedblright", "”"},
    {"lq", "‘"},
    {"rq", "’"},
    {"S", "§"},
    {"P", "¶"},
    {"copyright", "©"},
    {"textcopyright", "©"},
    {"textregistered", "®"},
    {"texttrademark", "™"},
    {"pounds", "£"},
    {"textsterling", "£"},
    {"euro", "€"},
    {"texteuro", "€"},
    {"textdegree", "°"},
    {"guillemotleft", "«"},
    {"guillemotright", "»"},
    {"guillemetleft", "«"},
    {"guillemetright", "»"},
    {"textasciitilde", "~"},
    {"textasciicircum", "^"},
    {"textunderscore", "_"},
    {"textbar", "|"},
    {"textless", "<"},
    {"textgreater", ">"},
    {"textbullet", "•"},
    {"textperiodcentered", "·"},
    {"textdollar", "$"},
    {"textdagger", "†"},
    {"dag", "†"},
    {"textsection", "§"},
    {"textexclamdown", "¡"},
    {"textquestiondown", "¿"},
    {"quad", " "},
    {"qquad", " "},
    {"enspace", " "},
    {"thinspace", " "},
    {"nobreakspace", " "},
    {"space", " "},
    {"par", " "},
    {"newline", " "},
    {"linebreak", " "},
    {"break", " "},
    {"TeX", "TeX"},
    {"LaTeX", "LaTeX"},
    {"LaTeXe", "LaTeX2ε"},
    {"BibTeX", "BibTeX"},
    {"AmS", "AMS"},
    {"AMS", "AMS"},
    {"AmSTeX", "AMS-TeX"},
    {"AMSTeX", "AMS-TeX"},
    {"AmSLaTeX", "AMS-LaTeX"},
    {"MF", "Metafont"},
    {"MP", "MetaPost"},
    {"eTeX", "ε-TeX"},
    {"pdfTeX", "pdfTeX"},
    {"pdfLaTeX", "pdfLaTeX"},
    {"XeTeX", "XeTeX"},
    {"XeLaTeX", "XeLaTeX"},
    {"LuaTeX", "LuaTeX"},
    {"LuaLaTeX", "LuaLaTeX"},
    {"ConTeXt", "ConTeXt"},
    {"SliTeX", "SliTeX"},
    {"PiCTeX", "PiCTeX"},
    {"TUB", "TUGboat"},
    {"TUG", "TUG"},
    {"BibLaTeX", "BibLaTeX"},
    // The logos and abbreviations of the TeX community's own journals, which fill TeX Live's bibliographies.
    {"AllTeX", "(La)TeX"},
    {"AW", "Addison-Wesley"},
    {"CandT", "Computers & Typesetting"},
    {"Cplusplus", "C++"},
    {"HTML", "HTML"},
    {"ISBN", "ISBN"},
    {"JoT", "The Joy of TeX"},
    {"MacOSX", "Mac OS X"},
    {"mf", "Metafont"},
    {"MFB", "The Metafontbook"},
    {"mtex", "MLTeX"},
    {"PDF", "PDF"},
    {"PS", "PostScript"},
    {"Pas", "Pascal"},
    {"SGML", "SGML"},
    {"TB", "The TeXbook"},
    {"TP", "TeX: The Program"},
    {"TTN", "TeX and TUG News"},
    {"VAX", "VAX"},
    {"OCP", "ΩCP"},
    {"OTP", "ΩTP"},
    {"Thanh", "Hàn Thế Thành"},
    {"plain", "plain"},
    {"slash", "/"},
    {"dash", "–"},
    {"Dash", "—"},
    {"bull", "•"},
    {"careof", "c/o"},
    {"cents", "¢"},
    {"Dag", "†"},
    {"Large", ""},
    {"LARGE", ""},
    {"Huge", ""},
    {"relax", ""},
    {"protect", ""},
    {"null", ""},
};

/// Commands whose argument is no text: a sort key, a label, an index entry.
constexpr std::string_view kDroppedArguments[] = {"noopsort",    "SortNoop", "sortnoop", "NOOP",   "label", "index",
                                                  "hyphenation", "nocite",   "vspace",   "hspace", "kern",  "hskip"};

/// Commands that take their argument between two copies of any character, as in "\path|a@b.org|".
constexpr std::string_view kVerbatimCommands[] = {"path", "verb", "url"};

/// Commands with two arguments of which only the second is shown.
constexpr std::string_view kSecondArgument[] = {"href", "texorpdfstring"};

// The argument is set in curly quotes: "\enquote{a}" gives “a”.
constexpr std::string_view kQuotingCommands[] = {"enquote", "mkbibquote", "textquote"};

// Holds a view, so the text must outlive the reader. Each branch of read_one moves at_ forward,
// which is what ends the loops on malformed input.
class TexReader {
 public:
  explicit TexReader(std::string_view tex) : tex_(tex) {}

  std::string read() {
    read_until_group_ends();
    // Spacing commands and dropped commands can leave several spaces in a row, which are merged
    // here.
    return collapse_whitespace(out_);
  }

 private:
  bool at_end() const { return at_ >= tex_.size(); }
  // Gives '\0' beyond the end, so callers may look ahead without a bounds check.
  char peek(size_t ahead = 0) const { return at_ + ahead < tex_.size() ? tex_[at_ + ahead] : '\0'; }

  /// Reads up to the "}" that closes the current group, which it consumes, or to the end.
  void read_until_group_ends() {
    // A group that is never closed simply ends with the text.
    while (!at_end()) {
      const char c = tex_[at_];
      if (c == '}') {
        ++at_;
        return;
      }
      read_one();
    }
  }

  // Must not be called at the end of the text, since the character is read unchecked.
  void read_one() {
    const char c = tex_[at_];
    if (c == '{') {
      ++at_;
      read_until_group_ends();
    } else if (c == '\\') {
      read_command();
    } else if (c == '$') {
      copy_math();
    } else if (c == '~') {
      out_ += ' ';
      ++at_;
    } else if (c == '-') {
      read_dashes();
    } else if ((c == '`' || c == '\'') && peek(1) == c) {
      // Only a doubled mark becomes a double quote; a single "'" falls through to the last branch
      // and stays an apostrophe, as in "don't".
      out_ += c == '`' ? "“" : "”";
      at_ += 2;
    } else if (c == '`') {
      out_ += "‘";
      ++at_;
    } else {
      // Copies one byte. A character beyond ASCII passes through here byte by byte and arrives
      // whole, since none of its bytes equals a character tested above.
      out_ += c;
      ++at_;
    }
  }

  void read_dashes() {
    size_t count = 0;
    while (peek(count) == '-') ++count;
    at_ += count;
    // Two hyphens give an en dash and three an em dash; one, or four and more, stay as they are.
    out_ += count == 2 ? "–" : count == 3 ? "—" : std::string(count, '-');
  }

  /// Math is shown as written, dollar signs included. A lone dollar sign is a character.
  void copy_math() {
    const size_t opening = tex_.substr(at_).starts_with("$$") ? 2 : 1;
    // Starts behind the opening so that it is not taken for the closing. A backslash skips the
    // character after it, so "\$" does not end the math; the skip may step past the end, hence the
    // ">=" below.
    size_t end = at_ + opening;
    while (end < tex_.size() && tex_[end] != '$') end += tex_[end] == '\\' ? 2 : 1;
    // No closing sign: in "costs $5" only the dollar sign is copied, and reading goes on with the
    // "5".
    if (end >= tex_.size()) {
      out_ += '$';
      ++at_;
      return;
    }
    // For "$$x$" the closing is shorter than the opening, and the minimum keeps the end inside the
    // text.
    end = std::min(end + opening, tex_.size());
    out_.append(tex_.substr(at_, end - at_));
    at_ = end;
  }

  /// Up to the next copy of the character that opens it; without one, the rest of the text.
  void copy_verbatim() {
    // The caller has made sure that a character is left.
    const char delimiter = tex_[at_++];
    const size_t end = std::min(tex_.find(delimiter, at_), tex_.size());
    out_.append(tex_.substr(at_, end - at_));
    // Steps over the closing delimiter if there is one.
    at_ = std::min(end + 1, tex_.size());
  }

  /// The text of the next argument: a group, a command or one character.
  std::string read_argument() {
    while (!at_end() && is_whitespace(static_cast<unsigned char>(peek()))) ++at_;
    if (at_end()) return "";
    // The readers append to out_, so it is emptied for the argument and put back at the end. Each
    // nested call keeps its own saved text, which lets arguments contain commands with arguments.
    std::string saved = std::exchange(out_, "");
    if (peek() == '{') {
      ++at_;
      read_until_group_ends();
    } else if (peek() == '}') {
      // An accent with nothing to sit on.
    } else {
      // Without braces the argument is a single character: in "\'etude" only the "e" is accented.
      read_one_character();
    }
    return std::exchange(out_, std::move(saved));
  }

  void read_one_character() {
    if (peek() == '\\') {
      // An argument can itself be a command, as in "\'\i".
      read_command();
      return;
    }
    size_t next = at_;
    // Moves over a whole UTF-8 character, so that an accent is not put on half of one.
    next_char(tex_, next);
    out_.append(tex_.substr(at_, next - at_));
    at_ = next;
  }

  void skip_spaces() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  void read_command() {
    ++at_;
    // A lone backslash at the end of the text gives nothing.
    if (at_end()) return;
    if (!is_ascii_alpha(peek())) {
      read_control_symbol();
      return;
    }
    const size_t start = at_;
    while (!at_end() && is_ascii_alpha(peek())) ++at_;
    const std::string_view name = tex_.substr(start, at_ - start);
    // As in TeX, spaces after a control word only end its name: "\ss en" gives "ßen".
    skip_spaces();
    read_control_word(name);
  }

  void read_control_symbol() {
    if (static_cast<unsigned char>(peek()) >= 0x80) {
      // A backslash before a character beyond ASCII stands for that character.
      read_one_character();
      return;
    }
    const char c = tex_[at_++];
    const std::string_view symbol(&tex_[at_ - 1], 1);
    // Accents come first; for example "\~n" is an accented letter.
    if (const Accent* accent = find_accent(symbol)) {
      out_ += accented(*accent, read_argument());
    } else if (contains("&%$#_{}", c)) {
      // An escaped special character stands for itself: "\&" gives "&".
      out_ += c;
    } else if (contains("\\ ,;:>", c)) {
      // The line break "\\" and the spacing commands become a space.
      out_ += ' ';
    } else if (!contains("-/@!", c)) {
      // The four symbols excluded above print nothing: "data\-base" gives "database".
      out_ += c;
    }
  }

  void read_control_word(std::string_view name) {
    // The order of the cases matters: any command followed by a brace fits the markup case near
    // the end, so the commands with a meaning of their own must be recognized before it. An
    // unknown command in lower case without a brace leaves nothing.
    if (const Accent* accent = find_accent(name)) {
      out_ += accented(*accent, read_argument());
    } else if (const auto word = look_up(kWords, name)) {
      out_ += *word;
      // "\TeX{}" and "\ss{}" end with an empty group.
      if (tex_.substr(at_).starts_with("{}")) at_ += 2;
    } else if (is_one_of(name, kDroppedArguments)) {
      // The result is thrown away on purpose; the call is there to move past the group.
      if (peek() == '{') read_argument();
    } else if (name == "nth") {
      out_ += ordinal(read_argument());
    } else if (is_one_of(name, kVerbatimCommands) && !at_end() && peek() != '{') {
      // With a brace the command is not handled here but as markup further down, which keeps the
      // text of the group.
      copy_verbatim();
    } else if (is_one_of(name, kSecondArgument)) {
      // Reads past the first argument: "\href{address}{text}" gives "text".
      read_argument();
      out_ += read_argument();
    } else if (is_one_of(name, kQuotingCommands)) {
      // read_argument has put out_ back before its result is appended, so the opening quote stays
      // in place.
      out_.append("“").append(read_argument()).append("”");
    } else if (peek() == '{') {
      // A font or markup command: its text stays.
      out_ += read_argument();
    } else if (is_ascii_upper(name.front())) {
      // An unknown logo, such as a journal's own macro for its name.
      out_ += name;
    }
  }

  /// "21st", "12th": the English ordinal of a number, as the journals' \\nth writes it.
  static std::string ordinal(std::string number) {
    const size_t length = number.size();
    const char last = length > 0 ? number.back() : '0';
    const bool teen = length > 1 && number[length - 2] == '1';
    // A 1 in the tens place decides first: "12" and "111" take "th", while "21" takes "st". An
    // empty number is treated like 0 and gives "th".
    const std::string_view suffix = teen ? "th" : last == '1' ? "st" : last == '2' ? "nd" : last == '3' ? "rd" : "th";
    return number.append(suffix);
  }

  static const Accent* find_accent(std::string_view command) {
    const auto found = std::ranges::find(kAccents, command, &Accent::command);
    return found == std::end(kAccents) ? nullptr : &*found;
  }

  static std::string accented(const Accent& accent, std::string_view base) {
    // "\i" and "\j" arrive here as dotless letters, but the tables list the ordinary ones:
    // "\'{\i}" thus gives "í".
    if (base == "ı") base = "i";
    if (base == "ȷ") base = "j";
    if (base.size() == 1) {
      // For "\'e" the letter is at index 7 of the bases, and index 7 of the composed forms is "é".
      if (const size_t index = accent.bases.find(base.front()); index != accent.bases.npos) {
        return from_chars(accent.composed.substr(index, 1));
      }
    }
    // Without a base a mark would attach itself to the character before it.
    if (base.empty()) return "";
    // Reached by a base with no precomposed form, such as "x" with an acute accent, and by one
    // longer than a single byte.
    return std::string(base) + from_chars(std::u32string(1, accent.mark));
  }

  std::string_view tex_;
  size_t at_ = 0;
  // Holds the text read so far, or that of the current argument while read_argument runs.
  std::string out_;
};

/// The positions of the " and " that separate names, outside braces.
std::vector<std::string_view> split_at_and(std::string_view value) {
  std::vector<std::string_view> names;
  size_t depth = 0;
  size_t start = 0;
  for (size_t at = 0; at < value.size(); ++at) {
    if (value[at] == '{') ++depth;
    // The test for depth keeps a stray "}" from wrapping the unsigned count around.
    if (value[at] == '}' && depth > 0) --depth;
    // Matches single spaces only, so split_bibtex_names collapses whitespace, line breaks
    // included, beforehand.
    if (depth == 0 && value.substr(at).starts_with(" and ")) {
      names.push_back(value.substr(start, at - start));
      start = at + 5;
      // Four here and one from the loop skip the five bytes of " and ": in "A and B" the separator
      // is at 1 and reading resumes at 6.
      at += 4;
    }
  }
  // The last name, or the whole value where there is no separator. It may be empty, which the
  // caller skips.
  names.push_back(value.substr(start));
  return names;
}

/// "{World Health Organization}": one group that spans the whole name.
bool is_one_group(std::string_view name) {
  if (!name.starts_with('{') || !name.ends_with('}')) return false;
  // Returns at the brace that closes the first group: "{A} {B}" closes at index 2, before the end,
  // and is refused. The name starts with "{", so the count is above zero when it is lowered.
  size_t depth = 0;
  for (size_t at = 0; at < name.size(); ++at) {
    // An escaped brace is text and does not count.
    if (name[at] == '\\')
      ++at;
    else if (name[at] == '{')
      ++depth;
    else if (name[at] == '}' && --depth == 0)
      return at == name.size() - 1;
  }
  return false;
}

}  // namespace

std::string tex_to_unicode(std::string_view tex) {
  // Text without a character that read_one treats specially needs no reader. A new special
  // character there must be added to this list, or it would be passed over.
  if (tex.find_first_of("\\{}$~-`'") == tex.npos) return collapse_whitespace(tex);
  return TexReader(tex).read();
}

std::vector<BibtexName> split_bibtex_names(std::string_view value) {
  std::vector<BibtexName> names;
  // The pieces below are views into this copy, so it must live as long as the loop.
  const std::string list = collapse_whitespace(value);
  for (const std::string_view piece : split_at_and(list)) {
    const std::string_view name = trim(piece);
    // "and others" is how BibTeX writes "et al.", so it names nobody.
    if (name.empty() || name == "others") continue;
    // A group that starts with a backslash, such as "{\'E}", only encloses an accented letter and
    // does not mark the name as one unit.
    const bool whole = is_one_group(name) && !name.substr(1).starts_with('\\');
    if (std::string text = tex_to_unicode(name); !text.empty()) names.push_back({std::move(text), whole});
  }
  return names;
}

}  // namespace orvanta::library
