/*
 * Talks to the local MCP server over real loopback sockets and compares the raw HTTP replies,
 * while the tools behind it are also called directly. The fixture starts the server and builds
 * requests from the port and token it reports; an exchange writes one request and reads until the
 * server closes. The later tests leave HTTP aside and check which workspace a call gets, what a
 * listing contains and how rendering is handed to the page. Several tests change state shared with
 * the running server, such as its time limits, the active workspace or the process's descriptor
 * limit, so the order of their steps matters.
 */
#include <sys/resource.h>
#include <sys/socket.h>

#include <array>

#include "commands/tool_server/server.h"
#include "commands/tool_server/tool_test.h"
#include "commands/workspace/active.h"
#include "platform/folders.h"
#include "platform/socket.h"

namespace orvanta::literature {
namespace {

using testing::EndsWith;

class Endpoint : public ToolTest {
 protected:
  // `length` is declared without looking at a body, so a test can announce more than it sends.
  // `more` must consist of whole header lines, each with its own CRLF, or it would run into
  // Content-Length.
  std::string head(std::string_view start, size_t length, std::string_view more = "") const {
    return fmt::format("{} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAUTHORIZATION: Bearer {}\r\n{}Content-Length: {}\r\n\r\n",
                       start, info.port, info.token, more, length);
  }

  // The lower-case method and the query string are deliberate: each accepted post also shows that
  // neither gets in the way.
  std::string post(const std::string& body, std::string_view more = "") const {
    return head("post /mcp?x=1", body.size(), more) + body;
  }

  /// All that the server says before it closes the connection.
  static std::string exchange(const Descriptor& socket, std::string_view request) {
    // Lives outside the guarded block so that a failed write or read keeps what had already
    // arrived, for instance when the server answers and closes before the whole body is sent.
    std::string response;
    char block[4096];
    if_possible([&] {
      socket.write_all(request);
      for (auto piece = socket.read_some(block); !piece.empty(); piece = socket.read_some(block)) response += piece;
    });
    return response;
  }

  std::string exchange(std::string_view request) const { return exchange(connect_to_loopback(info.port), request); }

  /// Whether the server closes the connection within `limit`, saying nothing.
  static bool is_closed_within(const Descriptor& socket, Duration limit) {
    char block[64];
    const auto started = Clock::now();
    while (elapsed_since(started) < limit) {
      const Waker never;
      if (await_any_readable(std::array{socket.get()}, limit, never)[0]) {
        // An empty read is the end of the stream, and a failed read counts as closed too; if bytes
        // arrive instead, the server said something and the result is false.
        return if_possible([&] { return socket.read_some(block).empty(); }).value_or(true);
      }
    }
    return false;
  }

  // The count includes the descriptor that the listing itself opens; it cancels out as long as two
  // counts are compared.
  static size_t open_descriptors() {
    return std::ranges::distance(std::filesystem::directory_iterator("/proc/self/fd"));
  }

  // Initialised after the ToolTest base, so the app exists when the server starts, and each test
  // gets its own port and token.
  tool_server::McpServerInfo info = tool_server::start_nerith_mcp_server(app.app());
  const std::string ping = R"({"jsonrpc":"2.0","id":"a","method":"ping"})";
};

TEST_F(Endpoint, JudgesAddressSiteTokenPathAndMethodFromTheHead) {
  const std::string host = fmt::format("Host: 127.0.0.1:{}\r\n", info.port);
  const std::string token = fmt::format("AUTHORIZATION: Bearer {}\r\n", info.token);
  // Has neither Host nor token; the cases add one of them at a time to show which refusal the
  // other's absence brings.
  const std::string body_less = fmt::format("POST /mcp HTTP/1.1\r\nContent-Length: {}\r\n", ping.size());
  // The first request lacks host and token and names a wrong path, yet gets 403, so the address is
  // judged first. Upper-casing breaks the token but not the host name: LOCALHOST passes. An ending
  // that starts with the blank line pins the whole body, not just its tail.
  const std::tuple<std::string, const char*, const char*> cases[] = {
      {"GET /other HTTP/1.1\r\n\r\n", "403 Forbidden", "\r\n\r\nForbidden"},
      {body_less + token + "\r\n" + ping, "403 Forbidden", "Forbidden"},
      {replace_all(post(ping), "127.0.0.1", "attacker.example"), "403 Forbidden", "Forbidden"},
      {replace_all(post(ping), fmt::format(":{}", info.port), ":1"), "403 Forbidden", "Forbidden"},
      {post(ping, "Origin: http://attacker.example\r\n"), "403 Forbidden", "Forbidden"},
      {post(ping, "Origin: null\r\n"), "403 Forbidden", "Forbidden"},
      {body_less + host + "\r\n" + ping, "401 Unauthorized", "Unauthorized"},
      {replace_all(post(ping), info.token, ascii_upper(info.token)), "401 Unauthorized", "Unauthorized"},
      {head("GET /", 0), "404 Not Found", "\r\n\r\nNot Found"},
      {head("POST /mcpXYZ", 0), "404 Not Found", "Not Found"},
      {head("POST /mcp/../admin", 0), "404 Not Found", "Not Found"},
      {head("POST /mcp/", 0), "404 Not Found", "Not Found"},
      {head("GET /mcp", 0), "405 Method Not Allowed", "\r\n\r\nMethod Not Allowed"},
      {head("PUT /mcp", 0), "405 Method Not Allowed", "\r\n\r\n"},
      {post(ping), "200 OK", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
      {post(ping, fmt::format("Origin: http://localhost:{}\r\n", info.port)), "200 OK", R"("result":{}})"},
      {replace_all(post(ping), "127.0.0.1", "LOCALHOST"), "200 OK", R"("result":{}})"},
  };
  for (const auto& [request, status, ending] : cases) {
    EXPECT_THAT(exchange(request), AllOf(StartsWith(fmt::format("HTTP/1.1 {}\r\n", status)), EndsWith(ending)))
        << request;
  }
}

TEST_F(Endpoint, AnswersOnlySingleRequestsOfItsProtocolVersion) {
  // `id` and `why` are pasted in as raw JSON, so "null" and "3" come out unquoted and quotes
  // inside `why` must already be escaped.
  const auto invalid = [](std::string_view id, std::string_view why) {
    return fmt::format(R"({{"error":{{"code":-32600,"message":"Invalid Request: {}"}},"id":{},"jsonrpc":"2.0"}})", why,
                       id);
  };
  // An unusable id is answered as null, a usable one is echoed. Params that are not an object
  // leave the tool name empty, and that failure comes back as a result with isError, not as a
  // JSON-RPC error.
  const std::pair<std::string, std::string> cases[] = {
      {"[1]", invalid("null", "batches are not supported")},
      {fmt::format("[{}]", ping), invalid("null", "batches are not supported")},
      {"7", invalid("null", "a request is a JSON object")},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", invalid("null", "id must be a string or a number")},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", invalid("null", "id must be a string or a number")},
      {R"({"id":3,"method":"ping"})", invalid("3", R"(jsonrpc must be \"2.0\")")},
      {R"({"jsonrpc":"1.0","id":3,"method":"ping"})", invalid("3", R"(jsonrpc must be \"2.0\")")},
      {R"({"jsonrpc":"2.0","id":3,"method":5})", invalid("3", "method must be a string")},
      {R"({"jsonrpc":"2.0","id":3})", invalid("3", "method must be a string")},
      {R"({"jsonrpc":"2.0","id":4,"method":"x"})",
       R"({"error":{"code":-32601,"message":"Method not found: x"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":7})",
       R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"ERROR: 未知 Nerith MCP 工具: ","type":"text"}],"isError":true}})"},
  };
  for (const auto& [body, answer] : cases) {
    EXPECT_THAT(exchange(post(body)), AllOf(StartsWith("HTTP/1.1 200 OK\r\n"), EndsWith("\r\n\r\n" + answer))) << body;
  }
  // The second one carries an id and is still only accepted: the method decides that there is no
  // answer, not the missing id.
  for (const char* notification : {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                                   R"({"jsonrpc":"2.0","id":1,"method":"notifications/initialized"})"}) {
    EXPECT_THAT(exchange(post(notification)), AllOf(StartsWith("HTTP/1.1 202 Accepted\r\n"), EndsWith("\r\n\r\n")));
  }
  EXPECT_THAT(exchange(post("{")), HasSubstr(R"({"error":{"code":-32700,"message":"Parse error: )"));
}

TEST_F(Endpoint, RefusesWhatIsTooLargeWithAReason) {
  constexpr size_t kLimit = 8 << 20;
  // Without a line end the head never completes; the server gives up on it and closes without a
  // word.
  EXPECT_EQ(exchange(std::string(70'000, 'x')), "");
  // Announces one byte over 8388608 but sends only 100,000, so the 413 must come from the declared
  // length, not from counting the body.
  const std::string refused = exchange(head("POST /mcp", kLimit + 1) + std::string(100'000, ' '));
  EXPECT_THAT(refused, StartsWith("HTTP/1.1 413 Payload Too Large\r\n"));
  EXPECT_THAT(refused,
              EndsWith(R"({"error":{"code":-32600,"message":"HTTP body too large"},"id":null,"jsonrpc":"2.0"})"));
  // Padded with spaces to exactly the limit, which is still allowed; JSON permits the trailing
  // blanks.
  EXPECT_THAT(exchange(post(ping + std::string(kLimit - ping.size(), ' '))), StartsWith("HTTP/1.1 200"));
}

TEST_F(Endpoint, GivesAConnectionOneDescriptorAndLittleTime) {
  // Must be lowered before the connections open, or they would be held to the usual limit.
  server().request_time_limit = 1s;
  EXPECT_EQ(tools.call("nerith_audit_claims")["total"], 0);  // the client opens what it keeps between calls
  const size_t before = open_descriptors();
  std::vector<Descriptor> idle;
  for (int i = 0; i < 600; ++i) idle.push_back(connect_to_loopback(info.port));
  // The reference holds because nothing is added to the vector afterwards; it dies with
  // idle.clear(), so `unfinished` is not used beyond that.
  const Descriptor& unfinished = idle.emplace_back(connect_to_loopback(info.port));
  // The head promises 100 bytes and one follows, so this request never completes.
  unfinished.write_all(head("POST /mcp", 100) + "{");
  std::this_thread::sleep_for(200ms);
  // Each connection holds the test's own end; the server keeps few of the others, and no thread for them.
  EXPECT_LT(open_descriptors(), before + idle.size() + 200);
  EXPECT_EQ(tools.call("nerith_audit_claims")["total"], 0);

  EXPECT_TRUE(is_closed_within(unfinished, 3s));
  EXPECT_TRUE(is_closed_within(idle.back(), 3s));
  idle.clear();
  // The server closes its ends on its own threads, so the count is polled until it has fallen
  // back.
  EXPECT_TRUE(test::eventually([&] { return open_descriptors() <= before; })) << open_descriptors() - before;
}

TEST_F(Endpoint, OutlivesFailedAcceptsAndClientsThatHangUpOrSayNothing) {
  // Stays open and silent to the end of the test, so the shutdown below has to cope with it.
  const Descriptor silent = connect_to_loopback(info.port);
  // The temporary socket closes at the end of this statement, before any answer is read; the claim
  // must be stored all the same.
  connect_to_loopback(info.port).write_all(post(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"nerith_upsert_claim","arguments":{"id":"C1","claim":"x"}}})"));
  EXPECT_TRUE(test::eventually([&] { return tools.call("nerith_audit_claims")["total"] == 1; }));

  rlimit usual{};
  getrlimit(RLIMIT_NOFILE, &usual);
  // Only the soft limit drops to 0. The hard limit stays, which lets the process raise the soft
  // one again without privileges.
  const rlimit none{0, usual.rlim_max};
  // Created before the limit falls, since afterwards the process can open no descriptor at all.
  const Descriptor late(socket(AF_INET, SOCK_STREAM, 0));
  const sockaddr_in address{AF_INET, htons(info.port), {htonl(INADDR_LOOPBACK)}};
  setrlimit(RLIMIT_NOFILE, &none);
  // Succeeds although the server cannot accept: the kernel completes the handshake and queues the
  // connection for the listener.
  EXPECT_EQ(connect(late.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::this_thread::sleep_for(200ms);
  // Restored before the exchange, so that the server can now accept the waiting client; it gets
  // its answer only if failed accepts did not end the accept loop.
  setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_THAT(exchange(late, post(ping)), StartsWith("HTTP/1.1 200"));

  app.core().shut_down();
  EXPECT_TRUE(app.app().wait_until_idle(test::kPatience));
}

TEST_F(Endpoint, FindsTheWorkspaceByProjectThenFolderThenTheActiveOne) {
  const Path other = put_file(root / "other/b.tex").parent_path();
  app.call("library_create_research_project",
           {{"input", Json::object({{"projectId", "p1"}, {"name", "P"}, {"workspaceDir", app.home() / "own"}})}});
  const auto workspace = [&](Args args) { return tools.call("nerith_list_workspace_files", args)["workspace_dir"]; };
  // Both are valid here and the project wins.
  EXPECT_EQ(workspace({{"project_id", "p1"}, {"workspace_dir", other}}), app.home() / "own");
  // A project_id that is not a string is passed over, and blanks around the folder are trimmed.
  EXPECT_EQ(workspace({{"project_id", 7}, {"workspace_dir", fmt::format(" {} ", other)}}), other);
  // A path to a file is no workspace folder, so the active one is used.
  EXPECT_EQ(workspace({{"workspace_dir", other / "b.tex"}}), root);
  create_dirs(app.home() / "own/sub");
  EXPECT_EQ(workspace({{"workspace_dir", app.home() / "own/sub"}}), app.home() / "own/sub");

  app.app().state<workspace::ActiveWorkspaceState>().folder.exchange(std::nullopt);
  EXPECT_EQ(tools.error("nerith_audit_claims"), "当前未激活论文项目工作区，请先选择或创建研究项目");
}

TEST_F(Endpoint, AToolWorksOnlyInAWorkspaceThatTheUserSetUp) {
  put_file(app.home() / ".ssh/id_rsa", "secret");
  put_file(app_config_dir() / "llm_config.json");
  std::filesystem::create_directory_symlink(app.home(), root / "out");
  std::filesystem::create_directory_symlink(app.home() / ".ssh", root / "keys");
  create_dirs(root / ".aws");
  const std::string outside = "当前未激活论文项目工作区，请先选择或创建研究项目";
  const std::string sensitive = "拒绝使用系统敏感目录作为研究项目工作区";
  // The links `out` and `keys` lie inside the workspace by name but are judged by where they lead.
  // `.aws` really lies inside and is refused for what it is, hence the other message.
  const std::pair<Path, std::string> cases[] = {
      {"/", outside},           {app.home(), outside},       {root / "../..", outside},  {root / "out", outside},
      {root / "keys", outside}, {app_config_dir(), outside}, {root / ".aws", sensitive},
  };
  for (const auto& [folder, message] : cases) {
    // Each tool also gets a valid claim, so nothing but the folder can be the reason for refusal.
    for (const char* tool : {"nerith_list_workspace_files", "nerith_upsert_claim", "nerith_sync_metrics_tex"}) {
      EXPECT_EQ(tools.error(tool, {{"workspace_dir", folder}, {"id", "C1"}, {"claim", "x"}}), message) << folder;
    }
  }
  // The refusal has to come before a tool creates its data folder, not after.
  EXPECT_FALSE(path_exists(app.home() / ".nerith"));
  EXPECT_FALSE(path_exists(root / ".aws/.nerith"));

  // An active workspace that the page set to the root of the disk is refused just the same.
  app.app().state<workspace::ActiveWorkspaceState>().folder.exchange(Path("/"));
  EXPECT_EQ(tools.error("nerith_list_workspace_files"), sensitive);
}

TEST_F(Endpoint, ListsFilesFourLevelsDeepWithoutBuildOutput) {
  // The last name lies five levels deep and is left out. `.git` is skipped at the top only, so
  // sub/.git/HEAD is listed. Order is by bytes: "Z" before lower case, and '-' before '/', which
  // puts data-old ahead of data.
  for (const char* name : {"data/x", "data-old/y", "Z", "main.aux", ".git/HEAD", "sub/.git/HEAD", "a/b/c/d/e"}) {
    put_file(root / name, "abc");
  }
  // A link to a file is listed with the size of its target, 3, where the link itself would have 1;
  // the link to a folder is neither listed nor entered.
  std::filesystem::create_symlink("Z", root / "zlink");
  std::filesystem::create_symlink("data", root / "dlink");
  const Json files = tools.call("nerith_list_workspace_files")["files"];
  EXPECT_THAT(column(files, "path"), ElementsAre("Z", "data-old/y", "data/x", "sub/.git/HEAD", "zlink"));
  EXPECT_EQ(files[0]["size_bytes"], 3);
  EXPECT_EQ(files[4]["size_bytes"], 3);
}

TEST_F(Endpoint, WithoutPdftoppmThePageRendersAndEveryOutcomeReachesTheAgent) {
  // With an empty search path pdftoppm is not found, which sends the work to the page.
  const test::ScopedEnv no_programs("PATH", "/no/such");
  put_file(root / "out/a.pdf");
  // The request expected below shows each value tidied: the backslash turned, 3,1-2,3 sorted
  // without the repeat to 1,2,3, and 500 dpi cut to 240.
  const Args args{{"pdf_path", "out\\a.pdf"}, {"pages", "3,1-2,3"}, {"dpi", 500}};
  const auto render = [&](const std::function<void(const Json& call_id)>& answer) {
    app.events().clear();
    auto outcome = std::async([&] { return tools.call("nerith_render_pdf_pages", args); });
    const Json request = app.events().wait_for("nerith-mcp-bridge-request");
    EXPECT_EQ(request["args"],
              R"({"dpi":240,"output_dir":".nerith/preview","pages":[1,2,3],"pdf_path":"out/a.pdf"})"_json);
    answer(request["call_id"]);
    return outcome.get();
  };
  const auto reply_with = [&](bool ok) {
    // `ok` is copied because the returned lambda outlives the parameter; the rest refers to the
    // test's own scope.
    return [&, ok](const Json& id) {
      app.call("nerith_mcp_bridge_reply", {{"callId", id}, {"ok", ok}, {"payload", 5}});
    };
  };
  EXPECT_EQ(render(reply_with(true)), 5);
  // The reply has ok false but no error text, so the tool supplies a general one.
  EXPECT_EQ(test::error_of([&] { render(reply_with(false)); }), "前端工具执行失败");
  // Shutting down must wake a call that is still waiting. It comes last because the server is not
  // started again.
  EXPECT_EQ(test::error_of([&] { render([&](const Json&) { server().shut_down(); }); }), "PDF 渲染桥接通道被取消");
}

TEST_F(Endpoint, APageThatNeverAnswersCostsOnlyTheTimeLimit) {
  const test::ScopedEnv no_programs("PATH", "/no/such");
  server().bridge_timeout = 50ms;
  EXPECT_THAT(tools.error("nerith_render_pdf_pages", {{"pdf_path", put_file(root / "a.pdf").filename()}}),
              StartsWith("PDF 页面渲染超时"));
  // The recorded request outlives its call; a reply that arrives after the time limit finds no
  // waiter and is answered with null instead of an error.
  const Json call_id = app.events().wait_for("nerith-mcp-bridge-request")["call_id"];
  EXPECT_EQ(app.call("nerith_mcp_bridge_reply", {{"callId", call_id}, {"ok", true}}), nullptr);
}

}  // namespace
}  // namespace orvanta::literature
