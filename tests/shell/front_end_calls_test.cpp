// The front end names commands, keys and fields as text, which no compiler checks against the core. `scripts/lint`
// checks them against docs/commands.json; these tests keep that file true to the core and the calls inside the gate.
#include <gmock/gmock.h>
#include <re2/re2.h>

#include "base/text.h"
#include "base/walk.h"
#include "shell/gate.h"
#include "shell/page_channel.h"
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

std::set<std::string> lines_of(std::string_view text) {
  std::set<std::string> lines;
  for (const auto line : split(text, "\n")) lines.emplace(line);
  return lines;
}

TEST(FrontEndCalls, EachPassesTheGate) {
  const auto called = commands_called_by_front_end();
  EXPECT_THAT(called, testing::IsSupersetOf({"read_binary_file", "llm_tool_turn", "plugin:fs|read_dir"}));
  for (const std::string& name : called) EXPECT_NO_THROW(check_front_end_call(name, "main", CallOrigin::local)) << name;
}

TEST(FrontEndCalls, AreCheckedAgainstTheCommandTableAsTheCorePrintsIt) {
  test::TestApp app;
  const std::string printed = print_page_commands(app.core().commands());
  const std::string committed = read_text(COMMAND_TABLE_FILE);
  if (printed == committed) return;
  const auto committed_lines = lines_of(committed);
  const auto printed_lines = lines_of(printed);
  for (const auto& line : printed_lines) {
    if (!committed_lines.contains(line)) ADD_FAILURE() << "new or changed: " << line.substr(0, 160);
  }
  for (const auto& line : committed_lines) {
    if (!printed_lines.contains(line)) ADD_FAILURE() << "gone or changed: " << line.substr(0, 160);
  }
  ADD_FAILURE() << "docs/commands.json is stale; rewrite it with orvanta-drive --print-commands";
}

}  // namespace
}  // namespace orvanta
