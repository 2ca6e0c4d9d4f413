// The tool server on a stand-in internet, with an empty workspace active.
#pragma once

#include "commands/nerith/literature_test.h"
#include "commands/nerith_mcp/state.h"
#include "support/tool_client.h"

namespace orvanta::nerith {

using test::put_file;

class ToolTest : public LiteratureTest {
 protected:
  // `root` is a member and so is ready before this body runs; tools called in a test then work on
  // that project without opening it.
  ToolTest() { nerith_mcp::set_mcp_active_workspace(server(), root); }

  nerith_mcp::NerithMcpServerState& server() { return app.app().state<nerith_mcp::NerithMcpServerState>(); }

  /// Makes Crossref know one more DOI.
  void publish(const std::string& doi, std::string_view title, std::string_view family_name) {
    const Json author = Json::object({{"family", family_name}});
    const Json message = Json::object({{"DOI", doi},
                                       {"title", Json::array({title})},
                                       {"author", Json::array({author})},
                                       {"container-title", Json::array({"Journal of Tests"})},
                                       {"published", R"({"date-parts": [[2021]]})"_json}});
    // The route is keyed by the encoded DOI, since the slash in a DOI would otherwise split the
    // path.
    crossref_.emplace_back(percent_encode(doi), reply(Json::object({{"message", message}}).dump()));
    // Serving a host replaces its earlier answer, so the full list is passed again; with the new
    // route alone, the DOIs known before would be lost.
    internet.serve(kCrossref, routes(crossref_));
  }

  Path root = app.open_project("论文 one");
  test::ToolClient tools{app};

 private:
  std::vector<std::pair<std::string, test::HttpHandler>> crossref_;
};

}  // namespace orvanta::nerith
