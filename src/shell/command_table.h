// The one door from the page into the core. A command is a plain function, bound to its name in one line:
//
//   table.add("rename_path", rename_path, {"oldPath", "newPath"});
//
// A parameter that is a mutable reference receives the `App` or the state object of its type. The others are read, in
// order, from the keys given. The result goes back as JSON, an `Error` as its text.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <variant>

#include "base/record.h"
#include "base/record_shape.h"
#include "shell/app.h"

namespace orvanta {

/// A command result, or a request's payload, that crosses the bridge as it is instead of as JSON.
struct RawBytes {
  std::string data;
};

/// Arguments that are still text; the command's own thread parses them.
struct JsonText {
  std::string text;
};

using Payload = std::variant<Json, JsonText, RawBytes>;

struct Reply {
  enum class Kind { json, bytes, error };
  Kind kind;
  std::string body;
};

/// Hands out one request's arguments in the order of its command's parameters.
class ArgumentReader {
 public:
  ArgumentReader(std::string_view command, const std::vector<std::string_view>& keys, Payload payload);

  template <class T>
  T next() {
    const std::string_view key = keys_[position_++];
    try {
      // Each key is read once, so its value moves out: `doc` and the base64 of a package are megabytes.
      return value_at(key, kIsOptional<T>).template take<T>();
    } catch (const Error& reason) {
      fail("invalid args `{}` for command `{}`: {}", key, command_, reason.what());
    }
  }

 private:
  Json& value_at(std::string_view key, bool optional);

  std::string_view command_;
  const std::vector<std::string_view>& keys_;
  Payload payload_;
  Json absent_;
  size_t position_ = 0;
};

class CommandTable {
  using Describe = Json (*)(const std::vector<std::string_view>& keys);

 public:
  class Entry {
   public:
    /// Runs on the delivering thread, so such commands keep their order. Only for those that return at once.
    Entry& synchronous();
    /// What goes before the text of an exception that is no `Error`, in place of "background task failed".
    Entry& on_task_failure(std::string_view prefix);

   private:
    friend CommandTable;
    Reply run(App& app, std::string_view name, Payload payload) const;

    std::function<Reply(App&, ArgumentReader&)> call_;
    Describe describe_ = nullptr;
    std::vector<std::string_view> keys_;
    std::string_view failure_prefix_;
    bool synchronous_ = false;
  };

  template <class Result, class... Params, size_t KeyCount>
  Entry& add(std::string name, Result (*command)(Params...), const char* const (&keys)[KeyCount]) {
    static_assert(KeyCount == kKeyCount<Params...>, "one key for each parameter that the page sends");
    return insert(std::move(name), bind(command), &describe_command<Result, Params...>, {keys, keys + KeyCount});
  }

  template <class Result, class... Params>
  Entry& add(std::string name, Result (*command)(Params...)) {
    static_assert(kKeyCount<Params...> == 0, "one key for each parameter that the page sends");
    return insert(std::move(name), bind(command), &describe_command<Result, Params...>, {});
  }

  /// Starts the command and returns. `respond` is called exactly once, usually later and on another thread.
  void dispatch(App& app, std::string_view name, Payload payload, std::function<void(Reply)> respond) const;

  std::vector<std::string> names() const;

  /// Each command's argument keys and the wire forms of its arguments and result (base/record_shape.h), by name. A
  /// result of "null" is no value, "raw_bytes" crosses the bridge as bytes instead of JSON.
  Json describe() const;

 private:
  using Call = std::function<Reply(App&, ArgumentReader&)>;

  template <class Param>
  static constexpr bool kIsInjected =
      std::is_lvalue_reference_v<Param> && !std::is_const_v<std::remove_reference_t<Param>>;
  template <class... Params>
  static constexpr size_t kKeyCount = (size_t{0} + ... + !kIsInjected<Params>);
  template <class Param>
  using Stored = std::conditional_t<kIsInjected<Param>, Param, std::remove_cvref_t<Param>>;

  template <class Param>
  static Stored<Param> obtain(App& app, ArgumentReader& arguments) {
    if constexpr (std::is_same_v<Param, App&>) {
      return app;
    } else if constexpr (kIsInjected<Param>) {
      return app.state<std::remove_reference_t<Param>>();
    } else {
      return arguments.next<Stored<Param>>();
    }
  }

  template <class Result, class... Params>
  static Call bind(Result (*command)(Params...)) {
    return [command]([[maybe_unused]] App& app, [[maybe_unused]] ArgumentReader& arguments) -> Reply {
      // Braces fix the order of evaluation, so the first bad argument is the one reported.
      std::tuple<Stored<Params>...> values{obtain<Params>(app, arguments)...};
      if constexpr (std::is_void_v<Result>) {
        std::apply(command, std::move(values));
        return {Reply::Kind::json, "null"};
      } else if constexpr (std::is_same_v<Result, RawBytes>) {
        return {Reply::Kind::bytes, std::apply(command, std::move(values)).data};
      } else {
        return {Reply::Kind::json, Json(std::apply(command, std::move(values))).dump()};
      }
    };
  }

  template <class Result, class... Params>
  static Json describe_command(const std::vector<std::string_view>& keys) {
    std::vector<Json> shapes;
    (add_argument_shape<Params>(shapes), ...);
    std::vector<Json::Member> arguments;
    for (size_t index = 0; index < keys.size(); ++index) arguments.emplace_back(keys[index], std::move(shapes[index]));
    return Json::object({{"args", Json::object(std::move(arguments))}, {"result", describe_result<Result>()}});
  }

  template <class Param>
  static void add_argument_shape(std::vector<Json>& shapes) {
    if constexpr (!kIsInjected<Param>) shapes.push_back(describe_shape<Stored<Param>>());
  }

  template <class Result>
  static Json describe_result() {
    if constexpr (std::is_void_v<Result>) {
      return "null";
    } else if constexpr (std::is_same_v<Result, RawBytes>) {
      return "raw_bytes";
    } else {
      return describe_shape<std::remove_cvref_t<Result>>();
    }
  }

  Entry& insert(std::string name, Call call, Describe describe, std::vector<std::string_view> keys);

  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace orvanta
