// Builds `Json` values from the parser's events. This is the only file that pays for the parser's header.
#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json.h"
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

}  // namespace

Json Json::parse(std::string_view text, JsonParseOptions options) {
  // The parser takes a NUL for the end of its input and would accept whatever follows.
  if (orvanta::contains(text, '\0')) fail("parse error: unexpected NUL character");
  Builder builder(options);
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  return builder.take_result();
}

std::optional<Json> Json::try_parse(std::string_view text, JsonParseOptions options) {
  return if_possible([&] { return parse(text, options); });
}

}  // namespace orvanta
