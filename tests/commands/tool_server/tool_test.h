// The tool server on a stand-in internet, with an empty workspace active.
#pragma once

#include "commands/literature/literature_test.h"
#include "commands/tool_server/state.h"
#include "commands/workspace/active.h"
#include "support/tool_client.h"

namespace orvanta::literature {

using test::put_file;

// The member initialisers run before the constructor body, so the project folder exists by the
// time it is made the active workspace. A derived test can therefore call tools at once.
class ToolTest : public LiteratureTest {
 protected:
  ToolTest() { workspace::set_active_workspace(app.app().state<workspace::ActiveWorkspaceState>(), root); }

  tool_server::NerithMcpServerState& server() { return app.app().state<tool_server::NerithMcpServerState>(); }

  /// Makes Crossref know one more DOI.
  void publish(const std::string& doi, std::string_view title, std::string_view family_name) {
    const Json author = Json::object({{"family", family_name}});
    const Json message = Json::object({{"DOI", doi},
                                       {"title", Json::array({title})},
                                       {"author", Json::array({author})},
                                       {"container-title", Json::array({"Journal of Tests"})},
                                       {"published", R"({"date-parts": [[2021]]})"_json}});
    // The list keeps what earlier calls published and the whole of it is served again, so a second
    // DOI does not displace the first. The DOI is percent-encoded because its slash would
    // otherwise split the request path.
    crossref_.emplace_back(percent_encode(doi), reply(Json::object({{"message", message}}).dump()));
    internet.serve(kCrossref, routes(crossref_));
  }

  Path root = app.open_project("论文 one");
  // Declared after the inherited app, which it needs at construction.
  test::ToolClient tools{app};

 private:
  std::vector<std::pair<std::string, test::HttpHandler>> crossref_;
};

}  // namespace orvanta::literature
