/*
 * Posts each tool call as a JSON-RPC "tools/call" request with the bearer token and takes the
 * first content item's text from the result. The other calls build on text(): one parses its
 * answer, the other expects it to throw.
 */
#include "support/tool_client.h"

#include "base/text.h"
#include "commands/tool_server/server.h"

namespace orvanta::test {

ToolClient::ToolClient(TestApp& app) {
  const auto server = tool_server::start_nerith_mcp_server(app.app());
  url_ = server.url;
  token_ = server.token;
}

std::string ToolClient::text(std::string_view tool, Args args) const {
  const Json params = Json::object({{"name", tool}, {"arguments", Json::object(std::move(args))}});
  auto response = http_.send(
      {.method = "POST",
       .url = url_,
       .headers = {{"Authorization", "Bearer " + token_}},
       .body = Json::object({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}}).dump()});
  const Json result = Json::parse(response.read_body(SIZE_MAX))["result"];
  const std::string& text = result["content"][0]["text"].text();
  // A failure's text must start with "ERROR: ", so "ERROR: no such file" is thrown as "no such
  // file".
  if (result["isError"] == true) fail("{}", strip_prefix(text, "ERROR: ").value());
  return text;
}

Json ToolClient::call(std::string_view tool, Args args) const { return Json::parse(text(tool, std::move(args))); }

std::string ToolClient::error(std::string_view tool, Args args) const {
  return error_of([&] { call(tool, std::move(args)); });
}

}  // namespace orvanta::test
