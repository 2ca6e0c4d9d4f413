/*
 * Exercises `CommandTable` with small commands: reading a payload into typed parameters, matching
 * names, turning exceptions into replies, and describing the commands. The fixture registers them
 * and returns each reply as a future, so a test can keep many calls open at once. The `GateState`
 * that the app manages reaches a command as a parameter, not through its named arguments.
 */
#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>

#include "support/checks.h"

namespace orvanta::test {
namespace {

// High enough to use up a pool of a few dozen threads while the gate is still shut.
constexpr int kBlockedCommands = 200;

// `arrived` reaches zero when every blocked command is inside, and a single count on `opened`
// releases them. Latches cannot be reset, so one state serves one round.
struct GateState {
  std::latch arrived{kBlockedCommands};
  std::latch opened{1};
};

std::string describe(GateState&, const std::string& name, uint8_t count, std::optional<bool> loud) {
  return fmt::format("{} {} {}", name, count, loud.value_or(false));
}

void wait_at_gate(GateState& gate) {
  // Must come before the wait, or the test would never see the commands arrive.
  gate.arrived.count_down();
  gate.opened.wait();
}

void open_gate(GateState& gate) { gate.opened.count_down(); }

void break_down() { throw std::out_of_range("index"); }

enum class Mood { calm, loud };
ORVANTA_ENUM(Mood, calm, (loud, "LOUD"))

struct Leaf {
  std::string full_name;
  std::optional<int> line;
  std::vector<Leaf> children;
  Mood mood = Mood::calm;
  bool pinned = false;
};
// The options shape the wire form: `full_name` travels as `fullName`, and `pinned` is also known
// as `starred`.
ORVANTA_RECORD(Leaf, camel_case, full_name, (line, omit_empty), (children, or_default), mood,
               (pinned, alias("starred")))

std::map<std::string, Leaf> grow(GateState&, const Leaf& seed, std::optional<std::vector<Bytes>>) {
  return {{"seed", seed}};
}

RawBytes pack() { return {}; }

class Dispatch : public testing::Test {
 protected:
  Dispatch() {
    app.manage<GateState>();
    table.add("describe", describe, {"name", "count", "loud"});
    table.add("wait_at_gate", wait_at_gate);
    table.add("open_gate", open_gate);
    // The same function is registered twice, so the two replies differ only through
    // `on_task_failure`.
    table.add("break_down", break_down);
    table.add("break_named", break_down).on_task_failure("任务异常: ");
  }

  std::future<std::string> start(std::string_view name, Payload payload = Json()) {
    // A promise cannot be copied, so the handler shares it, which also keeps it alive after this
    // function returns. A second answer to the same call would throw in `set_value`.
    const auto reply = std::make_shared<std::promise<std::string>>();
    auto body = reply->get_future();
    table.dispatch(app, name, std::move(payload), [reply](Reply answer) { reply->set_value(answer.body); });
    return body;
  }

  CommandTable table;
  App app;
};

TEST_F(Dispatch, ReadsArgumentsInOrderAndReportsTheFirstBadOne) {
  // `state` is just another unknown key, because the state comes from the app. In the third case
  // both `count` and `loud` are wrong, and only the earlier one is reported. The deep nesting must
  // end in an error instead of exhausting the stack.
  const std::pair<Payload, const char*> cases[] = {
      {JsonText{R"({"name":"a","count":2,"state":1,"unknown":1})"}, R"("a 2 false")"},
      {JsonText{""}, "invalid args `name` for command `describe`: command describe missing required key name"},
      {JsonText{R"({"name":"a","count":-1,"loud":0})"},
       "invalid args `count` for command `describe`: invalid value: integer `-1`, expected u8"},
      {RawBytes{"x"},
       "invalid args `name` for command `describe`: command describe expected a value for key name but the IPC call "
       "used a bytes payload"},
      {JsonText{std::string(100'000, '[')}, "invalid args `name` for command `describe`: recursion limit exceeded"},
  };
  for (const auto& [payload, reply] : cases) EXPECT_EQ(start("describe", payload).get(), reply);
}

TEST_F(Dispatch, MatchesNamesExactly) {
  for (const char* name : {"Describe", "describe ", "describ", ""}) {
    EXPECT_EQ(start(name).get(), fmt::format("Command {} not found", name));
  }
}

TEST_F(Dispatch, AnUnexpectedExceptionBecomesTheTaskFailureText) {
  // Without a text of its own, a command's reply does not reveal the exception's message.
  EXPECT_EQ(start("break_down").get(), "background task failed");
  EXPECT_EQ(start("break_named").get(), "任务异常: index");
}

TEST_F(Dispatch, BlockedCommandsDoNotHoldUpTheNextOne) {
  std::vector<std::future<std::string>> blocked;
  for (int i = 0; i < kBlockedCommands; ++i) blocked.push_back(start("wait_at_gate"));
  // Once this holds, all 200 commands are waiting, and `open_gate` can answer only if they have
  // not taken every thread.
  EXPECT_TRUE(eventually([this] { return app.state<GateState>().arrived.try_wait(); }));
  EXPECT_EQ(start("open_gate").get(), "null");
  for (auto& reply : blocked) EXPECT_EQ(reply.get(), "null");
}

TEST(CommandTable, DescribesTheKeysAndWireFormsThatEachCommandReadsAndWrites) {
  CommandTable table;
  table.add("grow", grow, {"seed", "extra"});
  table.add("pack", pack);
  table.add("open_gate", open_gate);
  // A leaf holds a list of leaves, so `repeats` takes the place of a description that would never
  // end.
  const std::string leaf =
      R"({"aliases":{"pinned":"starred"},"fields":{"children":{"list":{"repeats":1}},"fullName":"string",)"
      R"("line":{"nullable":"integer"},"mood":{"enum":["LOUD","calm"]},"pinned":"boolean"},"omit_empty":["line"],)"
      R"("or_default":["children"]})";
  // `GateState` is missing from the arguments, since the page does not send it. Commands are
  // listed by name, not in the order they were added.
  EXPECT_EQ(table.describe().dump(),
            fmt::format(R"({{"grow":{{"args":{{"extra":{{"nullable":{{"list":"bytes"}}}},"seed":{0}}},)"
                        R"("result":{{"map":{0}}}}},"open_gate":{{"args":{{}},"result":"null"}},)"
                        R"("pack":{{"args":{{}},"result":"raw_bytes"}}}})",
                        leaf));
}

}  // namespace
}  // namespace orvanta::test
