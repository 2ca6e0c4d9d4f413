// The front end names commands as text, which no compiler checks against the core.
#include <gmock/gmock.h>
#include <re2/re2.h>

#include "base/text.h"
#include "base/walk.h"
#include "shell/gate.h"
#include "shell/plugins/plugins.h"
#include "support/test_app.h"

namespace orvanta {
namespace {

/// The first argument of every call of `invoke`, of its variants, and of the model client's `request`.
std::set<std::string> commands_called_by_front_end() {
  const RE2 call(R"re(\b(?:invoke\w*|request)(?:<[^()]*>)?\(\s*"([^"]+)")re");
  std::set<std::string> names;
  walk(FRONT_END_NATIVE_DIR, [&](const WalkEntry& entry) {
    const std::string source = read_text(entry.path);
    re2::StringPiece rest(source);
    for (std::string name; RE2::FindAndConsume(&rest, call, &name);) names.insert(name);
    return WalkStep::proceed;
  });
  return names;
}

TEST(FrontEndCalls, EachPassesTheGateAndReachesACommand) {
  test::TestApp app;
  const auto called = commands_called_by_front_end();
  EXPECT_THAT(called, testing::IsSupersetOf({"read_binary_file", "llm_tool_turn", "plugin:fs|read_dir"}));

  CommandTable plugin_commands;
  plugins::register_commands(plugin_commands);
  for (const std::string& name : called) {
    EXPECT_NO_THROW(check_front_end_call(name, "main", CallOrigin::local)) << name;
    const CommandTable& table = is_plugin_command(name) ? plugin_commands : app.core().commands();
    EXPECT_TRUE(is_one_of(name, table.names())) << name << " is not in the command table";
  }
}

}  // namespace
}  // namespace orvanta
