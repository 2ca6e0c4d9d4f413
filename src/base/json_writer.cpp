/*
 * Turns a `Json` tree into text, compact or indented by two spaces. Both dumps go through one
 * function that estimates the length, reserves that much, walks the tree recursively with a
 * `Writer` and moves the finished text out. The writer appends to a single string, and its count
 * of open containers sets the indentation in pretty output.
 */
#include <fmt/core.h>

#include <charconv>
#include <cmath>

#include "base/json.h"
#include "base/json_plain.h"
#include "base/text.h"

namespace orvanta {
namespace {

/// About the length of the compact text: a reply that carries pictures is tens of megabytes, and growing a buffer
/// that size by doubling copies it and holds it twice over.
size_t estimated_size(const Json& value) {
  // The accessors are empty for a value of another type, so no type test is needed. A byte takes
  // up to four characters, as in "255,". Escapes and indentation are not counted, so the buffer
  // may still grow.
  size_t size = 8 + value.text().size();
  for (const Json& item : value.items()) size += estimated_size(item);
  for (const auto& [key, member] : value.members()) size += key.size() + estimated_size(member);
  if (const Bytes* bytes = value.as_bytes()) size += 4 * bytes->data.size();
  return size;
}

class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  std::string take_text() { return std::move(out_); }
  void reserve(size_t size) { out_.reserve(size); }

  void write(const Json& value) {
    if (value.is_string()) return write_string(value.text());
    if (value.is_object()) return write_object(value);
    if (value.is_array()) return write_list('[', value.items(), ']', [this](const Json& item) { write(item); });
    // The order matters: `as_double` accepts any number, so integers must be caught first or 3
    // would be written as 3.0.
    if (const auto number = value.as_int()) return write_number(*number);
    if (const auto number = value.as_uint()) return write_number(*number);
    if (const auto number = value.as_double()) return write_float(*number);
    if (const auto* bytes = value.as_bytes()) {
      // Taking each byte as unsigned writes 0xFF as 255, not -1.
      return write_list('[', bytes->data, ']', [this](unsigned char byte) { write_number(byte); });
    }
    out_ += value.is_null() ? "null" : *value.as_bool() ? "true" : "false";
  }

 private:
  void write_object(const Json& object) {
    write_list('{', object.members(), '}', [this](const Json::Member& member) {
      write_string(member.first);
      out_ += pretty_ ? ": " : ":";
      write(member.second);
    });
  }

  void write_list(char open, const auto& entries, char close, auto write_entry) {
    out_ += open;
    ++depth_;
    bool first = true;
    for (const auto& entry : entries) {
      if (!std::exchange(first, false)) out_ += ',';
      break_line();
      write_entry(entry);
    }
    --depth_;
    // An empty list stays [] or {} in pretty output too.
    if (!first) break_line();
    out_ += close;
  }

  void break_line() {
    if (pretty_) out_.append("\n").append(2 * depth_, ' ');
  }

  void write_number(auto number, auto... format) {
    // Long enough only because `write_float` keeps fixed notation below 1e16; 1e300 written that
    // way would need 301 digits.
    char digits[32];
    out_.append(digits, std::to_chars(digits, std::end(digits), number, format...).ptr);
  }

  void write_float(double number) {
    if (!std::isfinite(number)) return write(nullptr);
    const double size = std::abs(number);
    if (size != 0 && (size < 1e-5 || size >= 1e16)) return write_scientific(number);
    write_number(number, std::chars_format::fixed);
    if (number == std::trunc(number)) out_ += ".0";
  }

  void write_scientific(double number) {
    // Only small numbers can have a padded exponent, as large ones start at 1e+16: 1e-07 becomes
    // 1e-7, while 1e-10 stays.
    write_number(number, std::chars_format::scientific);
    // The exponent comes padded to two digits.
    if (const size_t sign = out_.size() - 3; out_.compare(sign, 2, "-0") == 0) out_.erase(sign + 1, 1);
  }

  void write_string(std::string_view text) {
    out_ += '"';
    // Everything before `copied` is already written. In a"b the quote flushes a, is written as \"
    // and moves `copied` to 2; the tail b follows after the loop.
    size_t copied = 0;
    for (size_t position = 0; position < text.size();) {
      position =
          static_cast<size_t>(skip_plain_json_bytes(text.data() + position, text.data() + text.size()) - text.data());
      if (position == text.size()) break;
      const size_t start = position;
      const auto byte = static_cast<unsigned char>(text[position]);
      const char32_t c = byte < 0x80 ? text[position++] : next_char(text, position);
      if (c >= 0x20 && c != '"' && c != '\\' && c != kReplacementChar) continue;
      out_.append(text, copied, start - copied);
      write_special(c);
      copied = position;
    }
    out_.append(text, copied) += '"';
  }

  void write_special(char32_t c) {
    constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
    constexpr std::string_view kLetters = "\"\\bfnrt";
    if (c == kReplacementChar) return append_char(out_, c);
    if (const size_t index = kEscaped.find(static_cast<char>(c)); index != kEscaped.npos) {
      out_.append("\\") += kLetters[index];
    } else {
      out_ += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
    }
  }

  std::string out_;
  bool pretty_;
  size_t depth_ = 0;
};

std::string write_json(const Json& value, bool pretty) {
  Writer writer(pretty);
  writer.reserve(estimated_size(value));
  writer.write(value);
  return writer.take_text();
}

}  // namespace

std::string Json::dump() const { return write_json(*this, false); }

std::string Json::dump_pretty() const { return write_json(*this, true); }

}  // namespace orvanta
