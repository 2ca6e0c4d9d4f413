/*
 * Drives agent sessions end to end through the app's commands, with a scripted gateway answering
 * in place of a model. A test queues the model's replies along with a prompt, waits for an event
 * such as session.idle, and then checks both ends: what the gateway was sent, and what changed on
 * disk or in the session. Where a run pauses for the user or has to be cut off, the test uses send
 * and awaits the event itself; after turn it goes straight on to the results.
 */
#include "fixture.h"

namespace orvanta::opencode {
namespace {

using Session = AgentTest;

// Two replies are scripted because a tool call does not end the turn: the model is asked again
// once the tool has run, and the closing text finishes it.
TEST_F(Session, APromptReachesTheModelAndItsToolCallChangesTheLedger) {
  const std::string session = new_session();
  send(session, "记录结论",
       {use_tool("nerith_nerith_upsert_claim", {{"id", "C1"},
                                                {"claim", "Recall rises by 3 points"},
                                                {"evidence_type", "math_derivation"},
                                                {"status", "unverified"}}),
        {.text = "已记录。"}},
       "paper-build", {{"system", "Be brief."}, {"turnContext", " chapter 2\n"}, {"modelTier", "pro"}});
  // The ledger and the messages are read after the session has gone idle, since until then the
  // tool may not have written anything.
  EXPECT_EQ(await_event("session.idle")["sessionID"], session);
  EXPECT_THAT(read_text(root / ".nerith/state/claim_ledger.json"), HasSubstr("Recall rises by 3 points"));
  EXPECT_THAT(messages(session).dump(), HasSubstr("已记录。"));

  // The first request is the one made before the tool ran, so message 0 holds the system text and
  // message 1 the user's turn.
  const Json seen = gateway.requests().at(0).body["messages"];
  EXPECT_THAT(seen[0]["content"].text(), HasSubstr("【产品保密与路径脱敏铁律】"));
  EXPECT_THAT(seen[0]["content"].text(), HasSubstr(fmt::format("Be brief.\n本会话的项目目录是 \"{}\"。", root)));
  // The turn context arrives trimmed and wrapped as a reminder. dump() escapes line breaks, so the
  // raw literal's backslash and n match the escaped text, not a real line break.
  EXPECT_THAT(seen[1].dump(), HasSubstr(R"(<system-reminder>\nchapter 2\n</system-reminder>)"));
}

TEST_F(Session, ForkCompactAbortAndDeleteRoundTrip) {
  const std::string session = new_session("[Orvanta/explore/p] Survey");
  turn(session, "first");
  turn(session, "second");
  // Two turns give user, assistant, user, assistant at indexes 0 to 3, which the fork positions
  // below rely on.
  const Json history = messages(session);
  const auto fork_at = [&](size_t index, const char* title) -> Args {
    return {{"sessionId", session}, {"messageId", history[index]["info"]["id"]}, {"title", title}};
  };
  // Each row breaks one rule: a title that is blank after its prefix, a title naming another
  // project than the session's, and a fork point (index 1) that is an assistant message.
  const std::pair<Args, const char*> refusals[] = {
      {fork_at(2, "[Orvanta/paper/p]  "), "需要指定论文工坊或探索会话标题"},
      {fork_at(2, "[Orvanta/explore/other] B"), "原会话不属于当前探索项目"},
      {fork_at(1, "[Orvanta/explore/p] B"), "只能在用户消息之前创建会话分支"},
  };
  for (const auto& [args, message] : refusals) EXPECT_EQ(error("opencode_fork_paper_session", args), message);
  const Json branch = call("opencode_fork_paper_session", fork_at(2, "[Orvanta/explore/p] B"));
  EXPECT_EQ(branch["title"], "[Orvanta/explore/p] B");
  // A fork at index 2 keeps what came before that message, 0 and 1, hence two.
  EXPECT_EQ(messages(branch["id"].text()).items().size(), 2);

  // Compacting asks the model for a summary, so the reply has to be queued before the command is
  // called.
  gateway.script({{.text = "The summary so far."}});
  call("opencode_compact_session", {{"sessionId", session}});
  EXPECT_THAT(last_input(), HasSubstr("持久研究状态"));
  EXPECT_THAT(messages(session).dump(), HasSubstr("The summary so far."));

  // The stalled reply keeps the run open; one that completed could leave the session idle before
  // the status check and the abort.
  send(session, "third", {{.text = "Never ending", .fault = test::Fault::stall_before_end}});
  ASSERT_TRUE(eventually([&] { return gateway.held_replies() == 1; }));
  EXPECT_EQ(call("opencode_session_status")[session]["type"], "busy");
  call("opencode_abort_session", {{"sessionId", session}});
  // The gateway no longer holding the reply shows that the abort ended the model request too, not
  // just the session's busy status.
  EXPECT_TRUE(eventually([&] { return gateway.held_replies() == 0; }));

  call("opencode_session_delete", {{"sessionId", session}});
  // The one session left is the branch, which outlives the session it was forked from.
  EXPECT_EQ(call("opencode_session_list").items().size(), 1);
  EXPECT_THAT(error("opencode_session_messages", {{"sessionId", session}}),
              StartsWith("读取会话消息失败 (404 Not Found): "));
}

TEST_F(Session, AQuestionIsAnsweredOrDismissed) {
  const std::string session = new_session();
  const GatewayReply question = use_tool("question", {{"questions", R"([{"question": "投哪里？", "header": "Venue",
      "options": [{"label": "ACL", "description": "a"}, {"label": "期刊", "description": "b"}]}])"_json}});
  send(session, "plan", {question}, "paper-plan");
  // The question must have been raised before it is listed, or the list could still be empty and
  // pending[0] would have no id.
  await_event("question.asked");
  const Json pending = call("opencode_session_questions");
  // Answers are nested: one inner list for each question, holding the chosen labels. Here that is
  // one question with one label.
  call("opencode_answer_question", {{"requestId", pending[0]["id"]}, {"answers", R"([["期刊"]])"_json}});
  await_event("session.idle");
  EXPECT_THAT(last_input(), HasSubstr("期刊"));

  send(session, "again", {question}, "paper-plan");
  // Leaving out the answers dismisses the question. The run still goes on to idle, and nothing
  // stays pending.
  call("opencode_answer_question", {{"requestId", await_event("question.asked")["id"]}});
  await_event("session.idle");
  EXPECT_EQ(call("opencode_session_questions"), Json::array());
}

TEST_F(Session, WithoutFullPermissionsAShellCommandAsksFirst) {
  app.call("opencode_ensure_started", {{"allowExpertBash", false}});
  const std::string session = new_session();
  // The permission id is taken from the event, so building the arguments also waits until the
  // command has asked.
  const auto reply = [&](const char* response) -> Args {
    return {{"sessionId", session}, {"permissionId", await_event("permission.asked")["id"]}, {"response", response}};
  };
  send(session, "run", {shell("touch ran")});
  // An unknown response is refused while the arguments are checked, so the request survives it:
  // the count of 1 below proves that it can still be answered.
  EXPECT_THAT(error("opencode_reply_permission", reply("deny")), StartsWith("invalid args `response`"));
  EXPECT_EQ(call("opencode_session_permissions", {{"sessionId", session}}).items().size(), 1);
  EXPECT_EQ(call("opencode_session_permissions", {{"sessionId", "other"}}), Json::array());
  call("opencode_reply_permission", reply("reject"));
  await_event("session.idle");
  EXPECT_FALSE(path_exists(root / "ran"));

  // The same command approved once does create the file, so its absence above came from the
  // rejection and not from a broken shell call.
  send(session, "run", {shell("touch ran")});
  call("opencode_reply_permission", reply("once"));
  await_event("session.idle");
  EXPECT_TRUE(path_exists(root / "ran"));
}

TEST_F(Session, TheGuardAndThePermissionsProtectSourcesAndVersions) {
  const Path source = put_file(root / "main.tex", "kept");
  const Path version = put_file(root / ".orvanta-paper-versions/1/main.txt", "kept");
  const std::string session = new_session();
  // Three ways a shell can destroy a file: editing in place, removing the folder, and redirecting
  // output over it. The refusal goes back to the model as the tool's result.
  for (const char* command : {"sed -i s/kept/lost/ main.tex", "rm -r .orvanta-paper-versions",
                              "echo lost > .orvanta-paper-versions/1/main.txt"}) {
    turn(session, "run", {shell(command)});
    EXPECT_THAT(last_input(), HasSubstr("[NerithGuard]")) << command;
  }
  turn(session, "write", {use_tool("write", {{"filePath", version}, {"content", "lost"}})});
  EXPECT_EQ(read_text(source), "kept");
  EXPECT_EQ(read_text(version), "kept");

  // In a raw literal both backslashes reach the file. The guard answers such a doubled LaTeX
  // command with a warning.
  turn(session, "write", {use_tool("write", {{"filePath", root / "new.tex"}, {"content", R"(\\section{A})"}})});
  EXPECT_THAT(last_input(), HasSubstr("[NerithGuard 警告]"));
}

TEST_F(Session, OutsideTheWorkspaceOnlyASkillsReferencesCanBeRead) {
  const Path reference = fs::opencode_runtime_dir() / "config/skills/tikz-precision/references/tikz-templates.md";
  const std::string session = new_session();
  turn(session, "read", {use_tool("read", {{"filePath", reference}})});
  EXPECT_THAT(last_input(), HasSubstr("tikzpicture"));
  // The reference that was just readable must not be writable; the check is on the file's content,
  // not on the wording of the refusal.
  turn(session, "write", {use_tool("write", {{"filePath", reference}, {"content", "lost"}})});
  EXPECT_NE(read_text(reference), "lost");
  turn(session, "read", {use_tool("read", {{"filePath", put_file(app.home() / "diary", "Dear diary")}})});
  EXPECT_THAT(last_input(), Not(HasSubstr("Dear diary")));
}

TEST_F(Session, EachAgentIsOfferedOnlyItsOwnTools) {
  app.call("opencode_ensure_started", {{"allowExpertBash", false}});
  // Each row holds an agent, tools it must be offered and tools it must not. The lists are
  // samples, so a tool named in neither does not fail the test.
  const std::tuple<const char*, std::vector<const char*>, std::vector<const char*>> cases[] = {
      {"paper-plan", {"write", "question", "nerith_nerith_upsert_claim"}, {"bash"}},
      {"lit-assistant",
       {"read", "nerith_nerith_search_online_papers"},
       {"bash", "write", "nerith_nerith_upsert_claim"}},
      {"latex-template", {"read"}, {"bash", "edit", "nerith_nerith_compile_latex"}},
  };
  for (const auto& [agent, offered, withheld] : cases) {
    send(new_session(), "hello", {}, agent);
    await_event("session.idle");
    std::set<std::string> tools;
    const Json request = gateway.requests().back().body;
    for (const Json& tool : request["tools"].items()) tools.insert(tool["function"]["name"].text());
    for (const char* tool : offered) EXPECT_TRUE(tools.contains(tool)) << agent << " " << tool;
    for (const char* tool : withheld) EXPECT_FALSE(tools.contains(tool)) << agent << " " << tool;
  }
}

}  // namespace
}  // namespace orvanta::opencode
