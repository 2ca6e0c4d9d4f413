// The one error family. An `Error` carries the text the user reads; it is thrown where the trouble is found, given
// context on the way up with `attempt`, and caught only at the edges: a command, a tool call, a thread.
#pragma once

#include <fmt/core.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orvanta {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A failed system call; reads "No such file or directory (os error 2)".
class OsError : public Error {
 public:
  explicit OsError(int code = errno);

  int code() const { return code_; }
  bool is_not_found() const { return code_ == ENOENT || code_ == ENOTDIR; }

 private:
  int code_;
};

/// Thrown by a blocking operation whose stop token fired.
class Cancelled : public Error {
 public:
  Cancelled() : Error("operation was cancelled") {}
};

std::string os_error_text(int code = errno);

template <class... Args>
[[noreturn]] void fail(fmt::format_string<Args...> message, Args&&... args) {
  throw Error(fmt::format(message, std::forward<Args>(args)...));
}

/// Runs `work` and puts `action` before the text of its error: `attempt("读取文件失败: ", [&] { ... })`.
/// A cancellation passes through unchanged.
template <class Work>
decltype(auto) attempt(std::string_view action, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const Cancelled&) {
    throw;
  } catch (const Error& cause) {
    fail("{}{}", action, cause.what());
  }
}

/// Runs `work` where failure is an expected answer: its result as an optional, or a flag when it returns nothing.
/// A cancellation is no answer, so it passes through.
template <class Work>
auto if_possible(Work&& work) {
  using Result = std::remove_cvref_t<std::invoke_result_t<Work>>;
  using Outcome = std::conditional_t<std::is_void_v<Result>, std::type_identity<bool>,
                                     std::type_identity<std::optional<Result>>>::type;
  try {
    if constexpr (std::is_void_v<Result>) {
      std::forward<Work>(work)();
      return true;
    } else {
      return Outcome(std::forward<Work>(work)());
    }
  } catch (const Cancelled&) {
    throw;
  } catch (const Error&) {
    return Outcome{};
  }
}

void write_warning(std::string_view message);

/// One tagged line on the standard error stream; the application keeps no log file.
template <class... Args>
void warn(fmt::format_string<Args...> message, Args&&... args) {
  write_warning(fmt::format(message, std::forward<Args>(args)...));
}

}  // namespace orvanta
