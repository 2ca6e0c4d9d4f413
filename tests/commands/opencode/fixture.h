// The core with the real agent, a scripted gateway and one project.
#pragma once

#include <gmock/gmock.h>

#include "base/text.h"
#include "commands/fs/workspace.h"
#include "commands/opencode/runtime/state.h"
#include "support/stand_in_gateway.h"
#include "support/test_app.h"

namespace orvanta::opencode {

using test::Args;
using test::eventually;
using test::GatewayReply;
using test::put_file;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Gives a test an application with one project already made, and points its commands at that
// project. The constructor body runs after all members are built, so it can use `root` although
// that is declared last.
class WorkspaceTest : public ::testing::Test {
 protected:
  WorkspaceTest() {
    app.call("opencode_ensure_project_workspace",
             {{"projectId", "p"}, {"projectName", " 论文 "}, {"customDir", root}, {"scaffoldStandard", true}});
  }

  // Takes the arguments by value and adds the folder, so a test must not pass `workspaceDir`
  // itself.
  Args in_workspace(Args args) const {
    args.emplace_back("workspaceDir", root);
    return args;
  }
  Json call(std::string_view command, Args args = {}) { return app.call(command, in_workspace(std::move(args))); }
  std::string error(std::string_view command, Args args = {}) {
    return app.error(command, in_workspace(std::move(args)));
  }

  // Declared before the application, so the gateway and the variable exist when the application is
  // built and are still there while it shuts down.
  test::StandInGateway gateway;
  test::ScopedEnv no_model_list{"OPENCODE_DISABLE_MODELS_FETCH", "true"};
  test::TestApp app;
  // The blank and the Chinese characters make each test with a workspace also a test of quoting
  // and encoding.
  const Path root = app.home() / "my 论文";
};

// Adds the steps of a conversation: make a session, script the model's replies, send a prompt and
// wait for the event that ends the turn.
class AgentTest : public WorkspaceTest {
 protected:
  /// The agent takes seconds of processor time to start, and other tests run beside it.
  static constexpr Duration kTurnPatience = 120s;

  AgentTest() { state().patience = 10; }

  OpenCodeRuntimeState& state() { return app.app().state<OpenCodeRuntimeState>(); }

  std::string new_session(const std::string& title = "[Orvanta/paper/p] Draft") {
    return call("opencode_session_create", {{"title", title}})["id"].text();
  }

  void send(const std::string& session, const std::string& text, const std::vector<GatewayReply>& replies,
            const std::string& agent = "paper-build", Args more = {}) {
    // Old events are cleared and the replies set before the prompt goes out. Clearing afterwards
    // could drop an event of this very turn, and a late script could miss the model's first
    // request.
    app.events().clear();
    gateway.script(replies);
    more.insert(more.end(), {{"sessionId", session}, {"agentId", agent}, {"text", text}});
    call("opencode_send_prompt", std::move(more));
  }

  /// The properties of the first event of that type since the last prompt.
  Json await_event(std::string_view type) {
    Json found;
    // Polled again and again, so a match is kept in `found` and later events do not replace it. An
    // event whose properties are null would count as not yet come.
    const auto has_come = [&] {
      for (const Json& event : app.events().named("opencode-event")) {
        if (found.is_null() && event["payload"]["type"] == type) found = event["payload"]["properties"];
      }
      return !found.is_null();
    };
    if (!eventually(has_come, kTurnPatience)) {
      // The agent is a separate process, so its log is the best clue to why an event is missing.
      fail("no {} event; the agent's log:\n{}", type, read_bytes(fs::opencode_runtime_dir() / "logs/opencode.log"));
    }
    return found;
  }

  // Returns only when the session is idle, so the messages and the gateway's requests can then be
  // read without a race.
  void turn(const std::string& session, const std::string& text, const std::vector<GatewayReply>& replies = {}) {
    send(session, text, replies);
    await_event("session.idle");
  }

  Json messages(const std::string& session) { return call("opencode_session_messages", {{"sessionId", session}}); }

  /// What the model was last told.
  std::string last_input() const { return gateway.requests().back().body["messages"].items().back().dump(); }

  // A scripted reply in which the model asks for a tool instead of giving text; the agent runs the
  // tool and sends its output back in a further request.
  static GatewayReply use_tool(std::string name, Args arguments) {
    return {.tool_calls = {{std::move(name), Json::object(std::move(arguments))}}};
  }
  static GatewayReply shell(std::string_view command) {
    return use_tool("bash", {{"command", command}, {"description", "A command"}});
  }
};

}  // namespace orvanta::opencode
