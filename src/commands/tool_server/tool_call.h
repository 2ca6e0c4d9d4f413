// One call of a tool, and the one reader of its arguments. Models make mistakes, so a value of the wrong type counts as
// absent and a number out of range is brought into it.
#pragma once

#include "commands/tool_server/state.h"

namespace orvanta::tool_server {

struct CountRule {
  size_t fallback;
  size_t min;
  size_t max;
};

class ToolArguments {
 public:
  explicit ToolArguments(const Json& values) : values_(values) {}

  const Json& operator[](std::string_view key) const { return values_[key]; }
  /// The arguments as the agent sent them, for tools that read them as one value.
  const Json& values() const { return values_; }

  std::optional<std::string> untrimmed_text(std::string_view key) const { return values_[key].as_string(); }
  /// Trimmed; a blank one is absent.
  std::optional<std::string> text(std::string_view key) const;
  /// Fails with "<key> 不能为空".
  std::string required_text(std::string_view key) const;
  /// The texts among an array's items, untrimmed.
  std::vector<std::string> texts(std::string_view key) const;

  size_t count(std::string_view key, CountRule rule) const;
  std::optional<int32_t> integer(std::string_view key) const;
  bool flag(std::string_view key, bool fallback = false) const { return values_[key].as_bool().value_or(fallback); }

 private:
  const Json& values_;
};

struct ToolCall {
  App& app;
  ToolArguments args;
  /// Empty for a tool that works without one.
  Path workspace;

  NerithMcpServerState& server() const { return app.state<NerithMcpServerState>(); }
  std::stop_token stop() const { return server().closing.get_token(); }
  /// A path inside the workspace, through the path guard.
  Path resolve(const Path& path) const;
  /// The same for a file that is about to be written, which must not lie in the version store.
  Path resolve_for_writing(const Path& path) const;
};

/// A path argument with "/" for every "\"; nothing when it is absolute or holds ".." or NUL.
std::optional<std::string> workspace_relative_path(std::string_view argument);

}  // namespace orvanta::tool_server
