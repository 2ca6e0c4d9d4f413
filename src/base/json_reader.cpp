// Builds `Json` values from the parser's events. This is the only file that pays for the parser's header.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "base/error.h"
#include "base/json.h"
#include "base/json_plain.h"
#include "base/text.h"

namespace orvanta {
namespace {

constexpr size_t kMaxDepth = 128;
constexpr size_t kShortestPackedArray = 4096;
constexpr size_t kMaxReasonBytes = 300;

/// An array or object whose end has not been read yet.
struct OpenContainer {
  bool is_object = false;
  /// While this holds, the array's items are in `bytes` instead of `items`.
  bool packing = false;
  std::string bytes;
  Json::Array items;
  std::vector<Json::Member> members;

  void stop_packing() {
    for (unsigned char byte : bytes) items.emplace_back(byte);
    bytes = {};
    packing = false;
  }
};

class Builder {
 public:
  explicit Builder(JsonParseOptions options) : options_(options) {}

  Json take_result() { return std::move(result_); }

  bool null() { return add(nullptr); }
  bool boolean(bool flag) { return add(flag); }
  bool number_integer(int64_t number) { return add(number); }
  bool number_float(double number, const std::string&) { return add(number); }
  bool string(std::string& text) { return add(std::move(text)); }
  bool binary(nlohmann::json::binary_t&) { return false; }

  bool number_unsigned(uint64_t number) {
    if (open_.empty() || !open_.back().packing || number > UINT8_MAX) return add(number);
    open_.back().bytes += static_cast<char>(number);
    return true;
  }

  bool start_array(size_t) { return open({.packing = options_.pack_bytes}); }

  bool end_array() {
    OpenContainer array = close();
    if (array.bytes.size() >= kShortestPackedArray) return add(Bytes{std::move(array.bytes)});
    array.stop_packing();
    return add(std::move(array.items));
  }

  bool start_object(size_t) { return open({.is_object = true}); }

  bool key(std::string& name) {
    open_.back().members.emplace_back(std::move(name), nullptr);
    return true;
  }

  bool end_object() {
    auto members = close().members;
    if (options_.refuse_repeated_keys) refuse_repeated_keys(members);
    return add(Json::object(std::move(members)));
  }

  bool parse_error(size_t, const std::string&, const nlohmann::json::exception& error) {
    const std::string_view message = error.what();
    const auto tag_and_reason = split_once(message, "] ");
    const std::string_view reason = tag_and_reason ? tag_and_reason->second : message;
    // The parser quotes the input it stopped at, which can be long or hold a secret.
    throw Error(to_valid_utf8(first_bytes(reason.substr(0, reason.find("; last read")), kMaxReasonBytes)));
  }

 private:
  static void refuse_repeated_keys(std::vector<Json::Member>& members) {
    std::ranges::sort(members, {}, &Json::Member::first);
    const auto repeated = std::ranges::adjacent_find(members, {}, &Json::Member::first);
    if (repeated != members.end()) fail("duplicate field `{}`", repeated->first);
  }

  bool open(OpenContainer container) {
    if (open_.size() == kMaxDepth) fail("recursion limit exceeded");
    open_.push_back(std::move(container));
    return true;
  }

  OpenContainer close() {
    OpenContainer container = std::move(open_.back());
    open_.pop_back();
    return container;
  }

  bool add(Json value) {
    if (open_.empty()) {
      result_ = std::move(value);
    } else if (OpenContainer& parent = open_.back(); parent.is_object) {
      parent.members.back().second = std::move(value);
    } else {
      if (parent.packing) parent.stop_packing();
      parent.items.push_back(std::move(value));
    }
    return true;
  }

  JsonParseOptions options_;
  std::vector<OpenContainer> open_;
  Json result_;
};

/// Reads well-formed JSON into a builder with the same events as the parser, copying the plain runs of a string at
/// once: the parser takes a byte at a time, which is most of a request that carries a document in base64. It gives up
/// at anything it does not accept, a byte-order mark or a number it cannot convert included, and the parser then
/// reads the text again, so values and errors stay the parser's.
class QuickReader {
 public:
  QuickReader(std::string_view text, Builder& builder)
      : at_(text.data()), end_(text.data() + text.size()), builder_(builder) {}

  bool read() {
    skip_space();
    if (!value()) return false;
    skip_space();
    return at_ == end_;
  }

 private:
  bool value() {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object();
      case '[':
        return array();
      case '"': {
        std::string text;
        return string(text) && builder_.string(text);
      }
      case 't':
        return literal("true") && builder_.boolean(true);
      case 'f':
        return literal("false") && builder_.boolean(false);
      case 'n':
        return literal("null") && builder_.null();
      default:
        return number();
    }
  }

  bool object() {
    ++at_;
    builder_.start_object(0);
    skip_space();
    if (take('}')) return builder_.end_object();
    do {
      skip_space();
      std::string name;
      if (at_ == end_ || *at_ != '"' || !string(name)) return false;
      builder_.key(name);
      skip_space();
      if (!take(':')) return false;
      skip_space();
      if (!value()) return false;
      skip_space();
    } while (take(','));
    return take('}') && builder_.end_object();
  }

  bool array() {
    ++at_;
    builder_.start_array(0);
    skip_space();
    if (take(']')) return builder_.end_array();
    do {
      skip_space();
      if (!value()) return false;
      skip_space();
    } while (take(','));
    return take(']') && builder_.end_array();
  }

  bool string(std::string& out) {
    ++at_;
    while (at_ != end_) {
      const char* run = at_;
      at_ = skip_plain_json_bytes(at_, end_);
      out.append(run, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (!(c == '\\' ? escape(out) : utf8_sequence(out))) return false;
    }
    return false;
  }

  bool escape(std::string& out) {
    if (end_ - at_ < 2) return false;
    const char kind = at_[1];
    at_ += 2;
    switch (kind) {
      case '"':
      case '\\':
      case '/':
        out += kind;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return unicode_escape(out);
      default:
        return false;
    }
  }

  std::optional<char32_t> hex4() {
    if (end_ - at_ < 4) return std::nullopt;
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *at_++;
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      unit = unit << 4 | static_cast<char32_t>(digit);
    }
    return unit;
  }

  /// After "\u": one code unit, or a high and a low surrogate; a lone surrogate is not accepted.
  bool unicode_escape(std::string& out) {
    auto unit = hex4();
    if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return false;
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      const auto low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_char(out, *unit);
    return true;
  }

  /// One well-formed UTF-8 sequence of two to four bytes, copied as it is.
  bool utf8_sequence(std::string& out) {
    const auto lead = static_cast<unsigned char>(*at_);
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || end_ - at_ < length) return false;
    // The second byte's range keeps out overlong forms, surrogates and code points beyond U+10FFFF.
    const auto second = static_cast<unsigned char>(at_[1]);
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return false;
    for (int i = 2; i < length; ++i) {
      if ((static_cast<unsigned char>(at_[i]) & 0xC0) != 0x80) return false;
    }
    out.append(at_, at_ + length);
    at_ += length;
    return true;
  }

  bool number() {
    const char* start = at_;
    take('-');
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    bool whole = true;
    if (take('.')) {
      whole = false;
      if (!digits()) return false;
    }
    if (take('e') || take('E')) {
      whole = false;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return whole ? whole_number(start) : fraction(start);
  }

  bool whole_number(const char* start) {
    if (*start == '-') {
      int64_t number = 0;
      if (std::from_chars(start, at_, number).ec == std::errc{}) return builder_.number_integer(number);
    } else {
      uint64_t number = 0;
      if (std::from_chars(start, at_, number).ec == std::errc{}) return builder_.number_unsigned(number);
    }
    return fraction(start);
  }

  bool fraction(const char* start) {
    double number = 0;
    const auto [end, error] = std::from_chars(start, at_, number);
    if (error != std::errc{} || end != at_ || !std::isfinite(number)) return false;
    return builder_.number_float(number, std::string(start, at_));
  }

  bool digits() {
    const char* start = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    return at_ != start;
  }

  bool literal(std::string_view word) {
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }

  const char* at_;
  const char* end_;
  Builder& builder_;
};

}  // namespace

Json Json::parse(std::string_view text, JsonParseOptions options) {
  // The quick reader refuses a NUL anywhere. The parser takes one for the end of its input and would accept
  // whatever follows.
  if (Builder quick(options); QuickReader(text, quick).read()) return quick.take_result();
  if (orvanta::contains(text, '\0')) fail("parse error: unexpected NUL character");
  Builder builder(options);
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  return builder.take_result();
}

std::optional<Json> Json::try_parse(std::string_view text, JsonParseOptions options) {
  return if_possible([&] { return parse(text, options); });
}

}  // namespace orvanta
