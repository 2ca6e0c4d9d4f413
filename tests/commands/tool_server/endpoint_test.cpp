#include <sys/resource.h>
#include <sys/socket.h>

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
  std::string head(std::string_view start, size_t length) const {
    return fmt::format("{} HTTP/1.1\r\nAUTHORIZATION: Bearer {}\r\nContent-Length: {}\r\n\r\n", start, info.token,
                       length);
  }

  std::string post(const std::string& body) const { return head("post /mcp?x=1", body.size()) + body; }

  /// All that the server says before it closes the connection.
  static std::string exchange(const Descriptor& socket, std::string_view request) {
    std::string response;
    char block[4096];
    if_possible([&] {
      socket.write_all(request);
      for (auto piece = socket.read_some(block); !piece.empty(); piece = socket.read_some(block)) response += piece;
    });
    return response;
  }

  std::string exchange(std::string_view request) const { return exchange(connect_to_loopback(info.port), request); }

  tool_server::McpServerInfo info = tool_server::start_nerith_mcp_server(app.app());
  const std::string ping = R"({"id":"a","method":"ping"})";
};

TEST_F(Endpoint, ChecksTokenThenPathThenMethodThenJson) {
  const std::tuple<std::string, const char*, const char*> cases[] = {
      {"GET /other HTTP/1.1\r\n\r\n", "401 Unauthorized", "\r\n\r\nUnauthorized"},
      {replace_all(post(ping), info.token, ascii_upper(info.token)), "401 Unauthorized", "Unauthorized"},
      {"\r\n\r\n", "401 Unauthorized", "Unauthorized"},
      {head("GET /", 0), "404 Not Found", "\r\n\r\nNot Found"},
      {head("GET /mcp", 0), "405 Method Not Allowed", "\r\n\r\nMethod Not Allowed"},
      {head("PUT /mcp", 0), "405 Method Not Allowed", "\r\n\r\n"},
      {post("[1]"), "202 Accepted", "\r\n\r\n"},
      {post(R"({"id":1,"method":"notifications/initialized"})"), "202 Accepted", "\r\n\r\n"},
      {post(ping), "200 OK", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
      {post(R"({"id":null,"method":"x"})"), "200 OK",
       R"({"error":{"code":-32601,"message":"Method not found: x"},"id":null,"jsonrpc":"2.0"})"},
      {post(R"({"id":2,"method":"tools/call","params":7})"), "200 OK",
       R"("result":{"content":[{"text":"ERROR: 未知 Nerith MCP 工具: ","type":"text"}],"isError":true}})"},
  };
  for (const auto& [request, status, ending] : cases) {
    EXPECT_THAT(exchange(request), AllOf(StartsWith(fmt::format("HTTP/1.1 {}\r\n", status)), EndsWith(ending)));
  }
  EXPECT_THAT(exchange(post("{")), HasSubstr(R"({"error":{"code":-32700,"message":"Parse error: )"));
}

TEST_F(Endpoint, DropsWhatIsTooLargeWithoutAnAnswer) {
  constexpr size_t kLimit = 8 << 20;
  EXPECT_EQ(exchange(std::string(70'000, 'x')), "");
  EXPECT_EQ(exchange(head("POST /mcp", kLimit + 1)), "");
  EXPECT_THAT(exchange(post(ping + std::string(kLimit - ping.size(), ' '))), StartsWith("HTTP/1.1 200"));
}

TEST_F(Endpoint, OutlivesFailedAcceptsAndClientsThatHangUpOrSayNothing) {
  const Descriptor silent = connect_to_loopback(info.port);
  connect_to_loopback(info.port).write_all(post(
      R"({"id":1,"method":"tools/call","params":{"name":"nerith_upsert_claim","arguments":{"id":"C1","claim":"x"}}})"));
  EXPECT_TRUE(test::eventually([&] { return tools.call("nerith_audit_claims")["total"] == 1; }));

  rlimit usual{};
  getrlimit(RLIMIT_NOFILE, &usual);
  const rlimit none{0, usual.rlim_max};
  const Descriptor late(socket(AF_INET, SOCK_STREAM, 0));
  const sockaddr_in address{AF_INET, htons(info.port), {htonl(INADDR_LOOPBACK)}};
  setrlimit(RLIMIT_NOFILE, &none);
  EXPECT_EQ(connect(late.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::this_thread::sleep_for(200ms);
  setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_THAT(exchange(late, post(ping)), StartsWith("HTTP/1.1 200"));

  app.core().shut_down();
  EXPECT_TRUE(app.app().wait_until_idle(test::kPatience));
}

TEST_F(Endpoint, FindsTheWorkspaceByProjectThenFolderThenTheActiveOne) {
  const Path other = put_file(app.home() / "other/b.tex").parent_path();
  app.call("library_create_research_project",
           {{"input", Json::object({{"projectId", "p1"}, {"name", "P"}, {"workspaceDir", app.home() / "own"}})}});
  const auto workspace = [&](Args args) { return tools.call("nerith_list_workspace_files", args)["workspace_dir"]; };
  EXPECT_EQ(workspace({{"project_id", "p1"}, {"workspace_dir", other}}), app.home() / "own");
  EXPECT_EQ(workspace({{"project_id", 7}, {"workspace_dir", fmt::format(" {} ", other)}}), other);
  EXPECT_EQ(workspace({{"workspace_dir", other / "b.tex"}}), root);

  put_file(app.home() / ".ssh/id");
  put_file(app_config_dir() / "llm_config.json");
  std::filesystem::create_symlink(".ssh", app.home() / "innocent");
  for (const Path& folder : {app.home() / "innocent", app_config_dir()}) {
    EXPECT_THROW(workspace({{"workspace_dir", folder}}), Error) << folder;
  }
  app.app().state<workspace::ActiveWorkspaceState>().folder.exchange(std::nullopt);
  EXPECT_EQ(tools.error("nerith_audit_claims"), "当前未激活论文项目工作区，请先选择或创建研究项目");
}

TEST_F(Endpoint, ListsFilesFourLevelsDeepWithoutBuildOutput) {
  for (const char* name : {"data/x", "data-old/y", "Z", "main.aux", ".git/HEAD", "sub/.git/HEAD", "a/b/c/d/e"}) {
    put_file(root / name, "abc");
  }
  std::filesystem::create_symlink("Z", root / "zlink");
  std::filesystem::create_symlink("data", root / "dlink");
  const Json files = tools.call("nerith_list_workspace_files")["files"];
  EXPECT_THAT(column(files, "path"), ElementsAre("Z", "data-old/y", "data/x", "sub/.git/HEAD", "zlink"));
  EXPECT_EQ(files[0]["size_bytes"], 3);
  EXPECT_EQ(files[4]["size_bytes"], 3);
}

TEST_F(Endpoint, WithoutPdftoppmThePageRendersAndEveryOutcomeReachesTheAgent) {
  const test::ScopedEnv no_programs("PATH", "/no/such");
  put_file(root / "out/a.pdf");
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
    return [&, ok](const Json& id) {
      app.call("nerith_mcp_bridge_reply", {{"callId", id}, {"ok", ok}, {"payload", 5}});
    };
  };
  EXPECT_EQ(render(reply_with(true)), 5);
  EXPECT_EQ(test::error_of([&] { render(reply_with(false)); }), "前端工具执行失败");
  EXPECT_EQ(test::error_of([&] { render([&](const Json&) { server().shut_down(); }); }), "PDF 渲染桥接通道被取消");
}

TEST_F(Endpoint, APageThatNeverAnswersCostsOnlyTheTimeLimit) {
  const test::ScopedEnv no_programs("PATH", "/no/such");
  server().bridge_timeout = 50ms;
  EXPECT_THAT(tools.error("nerith_render_pdf_pages", {{"pdf_path", put_file(root / "a.pdf").filename()}}),
              StartsWith("PDF 页面渲染超时"));
  const Json call_id = app.events().wait_for("nerith-mcp-bridge-request")["call_id"];
  EXPECT_EQ(app.call("nerith_mcp_bridge_reply", {{"callId", call_id}, {"ok", true}}), nullptr);
}

}  // namespace
}  // namespace orvanta::literature
