#include "commands/tool_server/json_rpc.h"

#include "commands/tool_server/dispatch.h"

namespace orvanta::tool_server {
namespace {

constexpr int kParseError = -32700;
constexpr int kMethodNotFound = -32601;

Json error_response(const Json& id, int code, const std::string& message) {
  return Json::object(
      {{"jsonrpc", "2.0"}, {"id", id}, {"error", Json::object({{"code", code}, {"message", message}})}});
}

Json server_description() {
  return Json::object({{"protocolVersion", "2024-11-05"},
                       {"capabilities", Json::object({{"tools", Json::object()}})},
                       {"serverInfo", Json::object({{"name", "orvanta-mcp"}, {"version", "0.2.0"}})}});
}

Json tool_result(const std::string& text, bool is_error) {
  const Json content = Json::object({{"type", "text"}, {"text", text}});
  return Json::object({{"content", Json::array({content})}, {"isError", is_error}});
}

Json call_tool(App& app, const Json& params) try {
  return tool_result(call_nerith_tool(app, params["name"].text(), params["arguments"]), false);
} catch (const Error& error) {
  return tool_result(fmt::format("ERROR: {}", error.what()), true);
}

std::optional<Json> run_method(App& app, const std::string& method, const Json& params) {
  if (method == "initialize") return server_description();
  if (method == "ping") return Json::object();
  if (method == "tools/list") return Json::object({{"tools", tool_catalogue()}});
  if (method == "tools/call") return call_tool(app, params);
  return std::nullopt;
}

}  // namespace

std::optional<Json> answer_json_rpc(App& app, std::string_view body) {
  Json request;
  try {
    request = Json::parse(body);
  } catch (const Error& error) {
    return error_response(nullptr, kParseError, fmt::format("Parse error: {}", error.what()));
  }
  const std::string& method = request["method"].text();
  if (!request.contains("id") || method == "notifications/initialized") return std::nullopt;
  const auto result = run_method(app, method, request["params"]);
  if (!result) return error_response(request["id"], kMethodNotFound, "Method not found: " + method);
  return Json::object({{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", *result}});
}

}  // namespace orvanta::tool_server
