/*
 * Checks the client that runs a paper search server as a child process and exchanges JSON-RPC
 * lines with it. A shell script plays the server: the fixture installs it as uvx together with a
 * snippet that decides how a tool call is answered, and the script's logs then show how often it
 * was started and what it was sent. The last test hands result texts straight to the parser, with
 * no process involved.
 */
#include <gmock/gmock.h>
#include <signal.h>

#include "base/text.h"
#include "commands/mcp_client/state.h"
#include "commands/mcp_client/tool_results.h"
#include "support/test_app.h"

namespace orvanta::mcp_client {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

/// Logs its start and every line it reads, answers the greeting amid noise, and runs $HOME/on-call for a tool call.
constexpr std::string_view kServer = R"sh(
echo "$$ $PYTHONUTF8 $PAPER_SEARCH_MCP_UNPAYWALL_EMAIL" >> "$HOME/starts"
answer() { printf '{"jsonrpc":"2.0","id":%s,%s}\n' "$id" "$1"; }
while read -r line; do
  printf '%s\n' "$line" >> "$HOME/received"
  id=${line#*:}; id=${id%%,*}
  case $line in
    *'"initialize"'*) printf 'starting\n\n[1]\n{"id":"1"}\n{"id":9,"error":1}\n'; answer '"result":{}' ;;
    *tools/list*) answer '"result":{"tools":[{"name":"search_arxiv"},{"name":2}]}' ;;
    *tools/call*) . "$HOME/on-call" ;;
  esac
done
)sh";

class PaperMcp : public testing::Test {
 protected:
  // The script sources `on_call` in its own shell when a tool call arrives, so the snippet can use
  // `answer` and `$id`, and an `exit` in it ends the server itself.
  Path install(std::string_view on_call) {
    test::put_file(app.home() / "on-call", on_call);
    return test::put_script(app.home() / "bin/uvx", kServer);
  }

  std::vector<std::string> log(const char* name) {
    // A log that is missing because no server has started yet reads as empty text instead of
    // failing the test.
    const std::string text = if_possible([&] { return read_bytes(app.home() / name); }).value_or("");
    const auto lines = split_lines(text);
    return {lines.begin(), lines.end()};
  }

  bool a_server_runs() {
    // A logged line begins with the server's process id, and stoi stops at the space after it.
    // Signal 0 delivers nothing and just tells whether the process exists. A child that has ended
    // but was not waited for still exists, so false also means that it was reaped.
    return std::ranges::any_of(log("starts"), [](const std::string& start) { return kill(std::stoi(start), 0) == 0; });
  }

  const test::Args call{{"toolName", "search_arxiv"}, {"arguments", R"({"query": "图"})"_json}};
  // Declared before `path`, which takes the home folder from it; the variables are therefore
  // destroyed before the application.
  test::TestApp app;
  // PATH holds this one folder, so a uvx installed on the machine is not found, and the server
  // script gets by with shell builtins.
  test::ScopedEnv path{"PATH", app.home() / "bin"};
  test::ScopedEnv contact{"NERITH_CONTACT_EMAIL", "a@example.org"};
};

TEST_F(PaperMcp, RunsNothingFromTheWorkingFolder) {
  test::put_file(app.home() / "services/paper-mcp/run_paper_mcp.py");
  test::put_script(app.home() / "services/paper-mcp/.venv/bin/python", kServer);
  const Path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it has to be put back even when a call
  // below throws.
  const ScopeExit return_to_folder([&] { std::filesystem::current_path(before); });
  std::filesystem::current_path(app.home());

  EXPECT_EQ(app.call("mcp_paper_status"),
            R"({"available":false,"connected":false,"launcher":"","tool_names":[],
      "message":"未找到 services/paper-mcp 运行环境"})"_json);
  EXPECT_THAT(app.error("mcp_paper_search_tool", call), StartsWith("未检测到 services/paper-mcp 环境或 uvx"));
}

TEST_F(PaperMcp, GreetsOnceAndKeepsTheSessionUntilShutdown) {
  const Path uvx = install(R"(answer '"result":{"content":[{"text":"{\"title\":\"Found\"}"}]}')");
  // The status call is what starts the server here. One tool is counted although two are listed,
  // because the second has a number for a name. The greeting is found behind plain text, an array,
  // the string id "1" and the foreign id 9.
  EXPECT_EQ(
      app.call("mcp_paper_status"),
      Json(McpPaperStatus{true,
                          true,
                          fmt::format("{} --from paper-search-mcp --with mcp>=1.2.0,<2.0.0 paper-search-mcp", uvx),
                          {"search_arxiv"},
                          "paper-search-mcp 已连接（1 个学术工具就绪）"}));
  const Json found = app.call("mcp_paper_search_tool", call);
  // The tool's answer names no source; `arxiv` comes from the tool name `search_arxiv`.
  EXPECT_EQ(found["papers"][0]["source"], "arxiv");
  EXPECT_EQ(found["source_stats"], R"([{"source": "arxiv", "count": 1, "error": null}])"_json);

  EXPECT_THAT(log("starts"), ElementsAre(testing::EndsWith(" 1 a@example.org")));
  // The status call accounts for the first three lines and the search for the fourth alone, so the
  // greeting was not repeated. The notification has no id and uses up no number: the ids run 1, 2,
  // 3.
  EXPECT_THAT(
      log("received"),
      ElementsAre(
          R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{},)"
          R"("clientInfo":{"name":"orvanta-desktop","version":"0.1.3"},"protocolVersion":"2024-11-05"}})",
          R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{}})",
          R"({"id":2,"jsonrpc":"2.0","method":"tools/list","params":{}})",
          R"({"id":3,"jsonrpc":"2.0","method":"tools/call","params":{"arguments":{"query":"图"},"name":"search_arxiv"}})"));
  EXPECT_TRUE(a_server_runs());
  app.core().shut_down();
  EXPECT_FALSE(a_server_runs());
}

TEST_F(PaperMcp, StartsAgainOnceAfterAFailure) {
  // The four ways to fail are a closed pipe, an error with a message, an error that is null but
  // present, and the byte 0xFF, which cannot occur in UTF-8.
  const std::pair<const char*, const char*> failures[] = {
      {"exit", "paper-search-mcp 进程意外关闭管道 (EOF)"},
      {R"(answer '"error":{"message":"no such tool"}')", "MCP 错误 (tools/call): no such tool"},
      {R"(answer '"error":null')", "MCP 错误 (tools/call): 未知 MCP 错误"},
      {R"(printf '\377\n')", "读取 MCP 响应失败: stream did not contain valid UTF-8"},
  };
  size_t starts = 0;
  for (const auto& [on_call, error] : failures) {
    install(on_call);
    EXPECT_EQ(app.error("mcp_paper_search_tool", call), error);
    // A failing call costs two starts, the first try and one retry, so the log grows to 2, 4, 6
    // and 8 lines. No server is left over to serve the next round.
    EXPECT_EQ(log("starts").size(), starts += 2);
    EXPECT_FALSE(a_server_runs());
  }
  // The first server finds no marker file, creates it and exits; the retry's server finds it and
  // answers.
  install(
      R"([ -e "$HOME/crashed" ] || { : > "$HOME/crashed"; exit; }; answer '"result":{"content":[{"text":" back "}]}')");
  EXPECT_EQ(app.call("mcp_paper_search_tool", call)["text_output"], "back");
}

TEST_F(PaperMcp, ASilentServerHoldsUpNeitherTheCallerNorTheShutdown) {
  const Path uvx = install(":");
  auto waiting = app.start("mcp_paper_search_tool", call);
  // The fourth line is the tool call itself, so from here on the caller is known to be waiting for
  // an answer that `:` does not give.
  ASSERT_TRUE(test::eventually([&] { return log("received").size() == 4; }));
  app.restart();
  EXPECT_EQ(test::error_of([&] { waiting.get(); }), "operation was cancelled");
  // A cancelled call is not retried, unlike a failed one.
  EXPECT_EQ(log("starts").size(), 1);
  EXPECT_FALSE(a_server_runs());

  // This script leaves even the greeting unanswered, so a state of its own with a one second limit
  // runs into the timeout. The launcher was found, hence available but not connected.
  test::put_script(uvx, "while read -r line; do :; done");
  const McpPaperStatus status = PaperMcpState(1s).status();
  EXPECT_TRUE(status.available && !status.connected);
  EXPECT_EQ(status.message, "MCP 工具调用超时 (1s): initialize");
}

TEST(ToolResults, ReadPapersInEveryShapeAndKeepTheRestAsText) {
  Json result;
  for (
      const char* text : {
          R"([{"title": " Graph\n nets ", "authors": "A Li;; B Ng", "source": "arXiv", "paper_id": "2101.00001v2",
                "published_date": "1899-01-01", "year": 2021, "citations": 12.0}, {"title": ""}])",
          R"({"papers": [{"title": "Graph nets", "source": "semantic", "doi": "10.48550/ARXIV.2101.00001", "citations": 4},
                          {"title": "Other", "categories": "cs.LG; stat", "published_date": "2023-05-01"}],
               "source_results": {"pubmed": -1, "arxiv": 2}, "errors": {"pubmed": "down", "dblp": "unlisted"}})",
          R"({"title": "Single", "paper_id": "7"})", " prose ", " ", R"({"title": 1})"}) {
    result.slot("content").push_back(Json::object({{"text", text}}));
  }
  const McpPaperSearchResult found = read_tool_result("search_core", result);

  std::vector<std::string> lines;
  for (const paper::NerithPaper& paper : found.papers) {
    lines.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}", paper.id, paper.source, paper.venue, paper.year.value_or(0),
                                join(paper.authors, ","), paper.citation_count, paper.pdf_url.value_or("")));
  }
  // The first two papers merge because the id without its v2 and the DOI name the same arXiv
  // paper. The year falls back to 2021 as 1899 is not accepted, and the count is 4, not 12.
  // `Other` has no source and becomes `mcp`, while `Single` takes `core` from the tool name. The
  // entry with an empty title is gone.
  EXPECT_THAT(
      lines,
      ElementsAre("arxiv:2101.00001|arxiv+semantic_scholar|arXiv|2021|A Li,B Ng|4|https://arxiv.org/pdf/2101.00001.pdf",
                  "mcp:other|mcp|cs.LG|2023||0|", "mcp:7|core||0||0|"));
  // The count of -1 is shown as 0 beside its error, and the error of `dblp` is dropped because
  // `source_results` does not list it.
  EXPECT_EQ(
      Json(found.source_stats),
      R"([{"source": "arxiv", "count": 2, "error": null}, {"source": "pubmed", "count": 0, "error": "down"}])"_json);
  // Texts that yield no paper are joined by a blank line; the blank one is left out, and a title
  // that is a number does not make a paper.
  EXPECT_EQ(found.text_output, "prose\n\n{\"title\": 1}");
}

}  // namespace
}  // namespace orvanta::mcp_client
