/*
 * Runs the agent as a real process and checks its life: start, reuse, restart after a kill or a
 * change of settings, and an end that leaves no process behind. Processes are found through
 * `/proc`, so the tests need Linux. Where the real agent cannot be made to fail on demand, a shell
 * or Node script takes its place. Commands start the agent when needed, with few exceptions, so
 * most tests need no explicit start.
 */
#include <csignal>

#include "base/walk.h"
#include "commands/tool_server/server.h"
#include "commands/workspace/active.h"
#include "fixture.h"
#include "platform/process_tree.h"
#include "support/driver.h"
#include "support/keyring.h"

namespace orvanta::opencode {
namespace {

class Runtime : public AgentTest {
 protected:
  /// The running agent and all that it started: they alone have its home in their environment.
  static std::vector<int> agent_processes(std::string_view in_command_line = "") {
    const std::string marker = fmt::format("OPENCODE_TEST_HOME={}", fs::opencode_runtime_dir());
    std::vector<int> pids;
    for (const DirEntry& entry : list_dir("/proc")) {
      const auto has = [&](const char* file, std::string_view text) {
        // A process can end, or refuse to be read, between the listing and the read; that counts
        // as no match. The arguments in `cmdline` are separated by NUL bytes, so search for a
        // single word such as "sleep", not "sleep 600".
        return if_possible([&] { return contains(read_bytes(Path("/proc") / entry.name / file), text); }) == true;
      };
      const auto pid = parse_number<int>(entry.name);
      // Entries of `/proc` that are not numbers are no processes and are passed over before any
      // file is read.
      if (pid && has("environ", marker) && has("cmdline", in_command_line)) pids.push_back(*pid);
    }
    return pids;
  }

  void leave_a_process_behind(const std::string& session) {
    // `setsid` moves the process into a session of its own, out of reach of a signal to the
    // shell's process group. Its output is redirected so that the shell tool does not wait on an
    // open pipe.
    turn(session, "run", {shell("setsid sleep 600 >/dev/null 2>&1 &")});
    ASSERT_TRUE(eventually([] { return !agent_processes("sleep").empty(); }));
  }

  // SIGKILL leaves the agent no chance to clean up after itself. The wait makes sure that the next
  // command meets a dead agent and not a dying one.
  static void kill_agent() {
    const int pid = agent_processes("serve").at(0);
    kill(pid, SIGKILL);
    ASSERT_TRUE(eventually([pid] { return !is_process_running(pid); }));
  }

  void use_program(std::string_view script) {
    // Replaces the whole list of folders, so the real bundled program cannot be found instead.
    state().bundled_folders = {test::put_script(app.home() / "bin/opencode", script).parent_path()};
  }

  Json start(Args args = {}) { return app.call("opencode_ensure_started", std::move(args)); }
};

TEST_F(Runtime, TheAgentAcceptsTheWholeConfigurationAndNoSecretReachesAFile) {
  // Has to come before the login, which would otherwise have the keyring of the machine to deal
  // with.
  test::use_empty_keyring();
  app.call("zelmar_auth_login", {{"username", gateway.kUsername}, {"password", gateway.kPassword}});
  // The server answers with an error but still records the request, and the header is all that the
  // test needs.
  const test::LocalServer outside([](const auto&, auto& response) { response.status = 500; });
  // The secret of "Lab" contains a quote and a backslash, which must reach the header unchanged
  // although they need escaping in JSON.
  Json settings = R"({"asta_enabled": false, "reviewer_model": "judge", "reviewer_api_key": "secret-reviewer",
      "vision_model": "eye", "vision_base_url": "https://vision.invalid/v1",
      "custom_mcps": [{"id": "Lab", "name": "", "kind": "remote", "enabled": true, "secret": "secret-lab=\"\\q"}]})"_json;
  settings.slot("custom_mcps").mutable_items()[0].set("url", outside.url("/mcp"));
  const Path seen_by_local_server = app.home() / "environment";
  Json local = R"({"id": "local", "name": "", "kind": "local", "enabled": true})"_json;
  // With `sh -c`, the first argument after the script is `$0`, so the path needs no quoting inside
  // the script. The server writes down the environment it was given.
  local.set("command", Json::array({"sh", "-c", R"(env > "$0")", seen_by_local_server}));
  settings.slot("custom_mcps").push_back(local);
  app.call("opencode_save_mcp_settings", {{"input", settings}});
  // Saving settings must not start an agent that is not running.
  EXPECT_TRUE(agent_processes().empty());

  const Json status = start();
  EXPECT_EQ(status["mcp_connected"], true);
  EXPECT_EQ(status["binary_source"], "bundled");
  EXPECT_EQ(status["version"], "1.19.5");
  EXPECT_EQ(status["skills"].items().size(), list_dir(fs::opencode_runtime_dir() / "config/skills").size());
  EXPECT_EQ(outside.requests().at(0).get_header_value("Authorization"), R"(Bearer secret-lab="\q)");

  EXPECT_THAT(read_text(seen_by_local_server), HasSubstr(fmt::format("XDG_DATA_HOME={}/.local/share\n", app.home())));

  const std::string session = new_session();
  turn(session, "run", {shell("env")});
  EXPECT_THAT(last_input(), HasSubstr(fmt::format("XDG_CONFIG_HOME={}/.config", app.home())));
  EXPECT_EQ(gateway.requests().back().authorization, fmt::format("Bearer {}", gateway.kToken));
  // This agent has a model and a key of its own, so the request must carry those and not the
  // account's token.
  send(session, "audit", {}, "integrity-auditor");
  await_event("session.idle");
  EXPECT_EQ(gateway.requests().back().body["model"], "judge");
  EXPECT_EQ(gateway.requests().back().authorization, "Bearer secret-reviewer");

  // Collected while the agent still runs, as the password belongs to the running server. Only the
  // plain beginning of the "Lab" secret is searched for, so that a copy with escaped characters
  // would be found as well.
  const std::string secrets[] = {gateway.kToken, "secret-reviewer", "secret-lab", opencode_connection(state()).password,
                                 tool_server::start_nerith_mcp_server(app.app()).token};
  app.call("opencode_stop");
  // Goes through the files under the home after the stop, so what the agent wrote while ending is
  // included.
  walk(app.home(), [&](const WalkEntry& entry) {
    EXPECT_FALSE(entry.kind == FileKind::file && contains_any(read_bytes(entry.path), secrets)) << entry.relative;
    return WalkStep::proceed;
  });
}

TEST_F(Runtime, AHealthyServerIsKeptUntilItsSettingsChange) {
  const Path skills = fs::opencode_runtime_dir() / "config/skills";
  // A skill that is not among the current ones has to disappear when the agent is set up.
  const Path obsolete = put_file(skills / "frontend-slides/SKILL.md");
  // Two starts at once must share one server, which equal ports show.
  auto parallel = app.start("opencode_ensure_started");
  const Json port = start()["port"];
  EXPECT_EQ(parallel.get()["port"], port);
  EXPECT_FALSE(path_exists(obsolete));

  const Path edited = put_file(skills / "zelmar-de-ai/SKILL.md", "edited");
  // The switch already has this value, so nothing is set up again and the edited skill survives.
  // The opposite value below leads to a new set-up, which overwrites the edit.
  EXPECT_EQ(start({{"allowExpertBash", true}})["port"], port);
  EXPECT_EQ(read_text(edited), "edited");
  EXPECT_EQ(start({{"allowExpertBash", false}})["allow_expert_bash"], false);
  EXPECT_NE(read_text(edited), "edited");

  const std::string password = opencode_connection(state()).password;
  app.call("opencode_save_mcp_settings", {{"input", R"({"asta_enabled": false, "custom_mcps": []})"_json}});
  // The password differs for each server, so a new one shows that saving the settings replaced it.
  // The start after that gives no switch, and the earlier false still holds.
  EXPECT_NE(opencode_connection(state()).password, password);
  EXPECT_EQ(start()["allow_expert_bash"], false);
  // The replaced servers are gone, and the gateway was asked for its models only once in spite of
  // them.
  EXPECT_EQ(agent_processes("serve").size(), 1);
  EXPECT_EQ(gateway.requests("/models").size(), 1);
}

TEST_F(Runtime, TheAgentWaitsForNoPackageRegistry) {
  const test::LocalServer registry([](const auto&, auto& response) { response.status = 404; });
  const test::ScopedEnv address("npm_config_registry", registry.url());
  // The command prints the npm setting that it inherits: commands run by the agent must not find
  // npm switched to offline, even though the agent itself asks the registry for nothing.
  turn(new_session(), "run", {shell("echo offline=$npm_config_offline")});
  EXPECT_TRUE(registry.requests().empty());
  EXPECT_THAT(last_input(), HasSubstr("offline=false"));
}

TEST_F(Runtime, AKilledAgentComesBackWithItsHistory) {
  const std::string session = new_session();
  leave_a_process_behind(session);
  kill_agent();
  // Two commands meet the dead agent at the same time; both must be answered by the one that
  // replaces it.
  auto list = app.start("opencode_session_list", in_workspace({}));
  EXPECT_THAT(messages(session).dump(), HasSubstr("sleep 600"));
  EXPECT_EQ(list.get()[0]["id"], session);
  // What the killed agent had started ends as well, although it was in a session of its own.
  EXPECT_TRUE(agent_processes("sleep").empty());

  kill_agent();
  // This time a prompt brings the agent back, and the model must be sent the conversation from
  // before the kill.
  turn(session, "and now?");
  EXPECT_THAT(gateway.requests().back().body.dump(), HasSubstr("sleep 600"));
}

TEST_F(Runtime, NothingOutlivesAStopOrTheApplication) {
  const std::string session = new_session();
  leave_a_process_behind(session);
  app.call("opencode_stop");
  EXPECT_TRUE(agent_processes().empty());
  // Aborting is refused when no agent runs, where other commands would start one.
  EXPECT_EQ(error("opencode_abort_session", {{"sessionId", session}}), "OpenCode 内核尚未启动，请先初始化运行时");

  // The same session goes on in a new agent, so the exit of the application is tested with a
  // process left behind too.
  leave_a_process_behind(session);
  app.restart();
  EXPECT_TRUE(agent_processes().empty());
}

TEST_F(Runtime, QuittingDuringTheStartLeavesNothing) {
  // The signal would end the test itself, so the application runs in a separate process here.
  test::Driver driver;
  driver.send("opencode_ensure_started");
  // Waits for the first sign of the agent, so that the signal falls after its launch and not
  // before.
  ASSERT_TRUE(eventually([] { return !agent_processes().empty(); }));
  kill(driver.process().pid(), SIGTERM);
  driver.process().wait();
  EXPECT_TRUE(agent_processes().empty());
}

TEST_F(Runtime, AProgramThatIsMissingOrExitsIsReported) {
  use_program("exit 3");
  EXPECT_EQ(error("opencode_session_list"), "OpenCode 内核提前退出 (code: 3)，请检查二进制或配置");

  // With no bundled folder and an empty PATH there is no program to find. Asking for the status
  // still succeeds and carries the reason, while a command that needs the agent fails with that
  // same text.
  state().bundled_folders.clear();
  const test::ScopedEnv no_programs("PATH", "");
  const Json status = start();
  EXPECT_EQ(status["binary_source"], "missing");
  EXPECT_EQ(status["running"], false);
  EXPECT_EQ(status["has_api_key"], true);
  EXPECT_THAT(status["error"].text(), StartsWith("未找到 OpenCode 运行时内核"));
  EXPECT_EQ(error("opencode_session_list"), status["error"].text());

  // The runtime folder is searched as well; the code 4 proves that this script was the one to run.
  test::put_script(fs::opencode_runtime_dir() / "bin/opencode", "exit 4");
  EXPECT_THAT(error("opencode_session_list"), HasSubstr("(code: 4)"));
}

TEST_F(Runtime, ARequestLostWhileTheAgentSetsUpHoldsUpNoOther) {
  // As the real agent does at start, this one takes connections before it serves them and never answers the first
  // request. It answers a later one only while the first still waits.
  use_program(R"(exec node -e '
    const port = Number(process.argv[process.argv.indexOf("--port") + 1]);
    let lost = null, serving = false;
    require("node:net").createServer((socket) => socket.once("data", () => {
      if (!serving && !lost) {
        lost = socket;
        socket.on("close", () => { lost = null; });
        return;
      }
      serving = true;
      socket.end("HTTP/1.1 200 OK\r\nContent-Length: 19\r\nConnection: close\r\n\r\n{\"version\":\"9.9.9\"}");
    })).listen(port, "127.0.0.1");
  ' -- "$@")");
  state().patience = 1;
  // The version can only come from a request sent while the first was still open. Giving up the
  // first before trying again would make the next one the lost one, and so on without end.
  EXPECT_EQ(start()["version"], "9.9.9");
}

/// A stand-in agent that answers every request, its event stream too, with its version alone. It first runs the
/// expression in STAND_IN_FIRST, and listens unless that gives false.
constexpr const char* kStandInAgent = R"(exec node -e '
    const port = Number(process.argv[process.argv.indexOf("--port") + 1]);
    if (eval(process.env.STAND_IN_FIRST ?? "true") !== false) {
      globalThis.server = require("node:http").createServer((request, response) => {
        response.setHeader("Connection", "close");
        response.end(JSON.stringify({version: "9.9.9"}));
      }).listen(port, "127.0.0.1");
    }
  ' -- "$@")";

// Another program may take the port of an agent that ended; the core owes it none of the agent's requests. Here a
// helper keeps the port when the agent ends, so that nothing else can, and counts who comes from then on.
TEST_F(Runtime, TheCoreStopsCallingAnAgentThatEnded) {
  use_program(kStandInAgent);
  const Path ended = app.home() / "ended", callers = app.home() / "callers";
  // After 1 s the agent passes its listening socket to the helper as descriptor 3, and 300 ms
  // later it writes down the time and exits. Calls up to 200 ms after that are forgiven as already
  // under way; each later one adds an "x". The closing `, true` makes the expression true, so that
  // the agent listens.
  const test::ScopedEnv first("STAND_IN_FIRST", fmt::format(R"(setTimeout(() => {{
      const keeper = `const fs = require("node:fs");
        require("node:net").createServer((socket) => {{
          const end = Number(fs.readFileSync("{0}", "utf8"));
          if (end && Date.now() > end + 200) fs.appendFileSync("{1}", "x");
          socket.destroy();
        }}).listen({{fd: 3}});`;
      const stdio = ["ignore", "ignore", "ignore", globalThis.server._handle.fd];
      require("node:child_process").spawn(process.execPath, ["-e", keeper], {{stdio, detached: true}}).unref();
      setTimeout(() => {{ require("node:fs").writeFileSync("{0}", String(Date.now())); process.exit(0); }}, 300);
    }}, 1000), true)",
                                                            ended, callers));
  // The helper reads this file at each connection, so it must exist beforehand; 0 means that the
  // agent has not ended.
  test::put_file(ended, "0");
  EXPECT_EQ(start()["version"], "9.9.9");
  ASSERT_TRUE(eventually([&] { return read_text(ended) != "0"; }));
  // Time enough for a repeated attempt to reconnect to show itself; the file of callers is only
  // created by the first late call.
  std::this_thread::sleep_for(3s);
  EXPECT_FALSE(is_file(callers)) << read_text(callers).size() << " calls";
}

// Another program can take the chosen port before the agent listens on it; the agent then starts on another.
TEST_F(Runtime, AnAgentWhosePortWasTakenStartsOnAnother) {
  // The file `taken` serves as memory between runs: absent on the first, which stores its port
  // there and fails, and present on the second, which then listens.
  use_program(kStandInAgent);
  const Path taken = app.home() / "taken";
  // The first start leaves a listener on its port behind, as another program would, and exits as the agent does.
  const test::ScopedEnv first("STAND_IN_FIRST", fmt::format(R"((() => {{
      const fs = require("node:fs");
      if (fs.existsSync("{0}")) return true;
      fs.writeFileSync("{0}", String(port));
      const holder = `require("node:net").createServer().listen(${{port}}, "127.0.0.1"); setTimeout(() => {{}}, 60000)`;
      require("node:child_process").spawn("node", ["-e", holder], {{stdio: "ignore"}});
      setTimeout(() => process.exit(1), 500);
      return false;
    }})())",
                                                            taken));
  EXPECT_EQ(start()["version"], "9.9.9");
  // Comparing with the stored port makes sure that the success is not one on the port that was
  // lost.
  EXPECT_NE(std::to_string((*state().server.lock())->connection.port), read_text(taken));
}

TEST_F(Runtime, APromptPreparesTheToolsAndRefusesOtherAttachments) {
  auto& tools = app.app().state<tool_server::NerithMcpServerState>();
  // The attachment is bad in each call, so the prompt is always refused and no agent is needed;
  // what is tested is the state left behind.
  const auto prompt = [&](const char* agent, const char* image, Json filters = {}) {
    return app.error("opencode_send_prompt", {{"workspaceDir", "/elsewhere"},
                                              {"sessionId", "s"},
                                              {"agentId", agent},
                                              {"text", ""},
                                              {"images", Json::array({image})},
                                              {"exploreFilters", filters}});
  };
  EXPECT_EQ(prompt("word-copilot", "https://example.org/a.png"), "图片附件无效");
  // The first refusal leaves the active folder on the project. The second one comes after the
  // folder and the search defaults have been set, so a refused prompt can still change both.
  EXPECT_EQ(app.app().state<workspace::ActiveWorkspaceState>().folder.copy(), root);
  EXPECT_EQ(prompt("lit-assistant", "data:text/plain;base64,", R"({"projectId": " p1 ", "yearFrom": 2020})"_json),
            "附件必须是图片");
  EXPECT_EQ(app.app().state<workspace::ActiveWorkspaceState>().folder.copy(), "/elsewhere");
  // The defaults are kept by project id, which is trimmed from " p1 " to "p1".
  EXPECT_EQ(tools.search_defaults.copy().at("p1").year_from, 2020);
  // Filters that restrict nothing remove the project's defaults instead of storing an empty set.
  prompt("lit-assistant", "", R"({"projectId": "p1", "onlyOaPdf": false})"_json);
  EXPECT_TRUE(tools.search_defaults.copy().empty());
}

}  // namespace
}  // namespace orvanta::opencode
