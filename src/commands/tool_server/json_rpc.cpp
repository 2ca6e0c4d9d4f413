/*
 * Turns the body of one HTTP request into a JSON-RPC answer, or into nothing when the message
 * wants none. answer_json_rpc parses the body, lets fault_of check its shape, sets notifications
 * aside and hands the rest to run_method. Failures go two ways: a message that is malformed or
 * names an unknown method gets a JSON-RPC error, while a failing tool gets an ordinary result with
 * its error flag set.
 */
#include "commands/tool_server/json_rpc.h"

#include "commands/tool_server/dispatch.h"

namespace orvanta::tool_server {
namespace {

constexpr int kParseError = -32700;
constexpr int kMethodNotFound = -32601;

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

/// What makes a message no request of this protocol version, which knows neither batches nor ids without a value.
std::optional<std::string_view> fault_of(const Json& request) {
  if (request.is_array()) return "batches are not supported";
  if (!request.is_object()) return "a request is a JSON object";
  if (request["jsonrpc"] != "2.0") return "jsonrpc must be \"2.0\"";
  if (!request["method"].is_string()) return "method must be a string";
  const Json& id = request["id"];
  // The contains test separates a missing id, which marks a notification, from an id of null,
  // which is refused.
  if (request.contains("id") && !id.is_string() && !id.is_number()) return "id must be a string or a number";
  return std::nullopt;
}

}  // namespace

Json json_rpc_error(const Json& id, int code, const std::string& message) {
  return Json::object(
      {{"jsonrpc", "2.0"}, {"id", id}, {"error", Json::object({{"code", code}, {"message", message}})}});
}

std::optional<Json> answer_json_rpc(App& app, std::string_view body) {
  Json request;
  try {
    request = Json::parse(body);
  } catch (const Error& error) {
    return json_rpc_error(nullptr, kParseError, fmt::format("Parse error: {}", error.what()));
  }
  if (const auto fault = fault_of(request)) {
    // An id is echoed only when it is a string or a number, so {"id": 7} without a method is
    // answered under 7, but an array or an id of null is answered under null.
    const bool has_usable_id = request.is_object() && (request["id"].is_string() || request["id"].is_number());
    return json_rpc_error(has_usable_id ? request["id"] : Json(nullptr), kInvalidRequest,
                          fmt::format("Invalid Request: {}", *fault));
  }
  const std::string& method = request["method"].text();
  // This comes before run_method, so a tools/call without an id runs no tool. The initialized
  // notification gets no answer even when it carries an id.
  if (!request.contains("id") || method == "notifications/initialized") return std::nullopt;
  const auto result = run_method(app, method, request["params"]);
  if (!result) return json_rpc_error(request["id"], kMethodNotFound, "Method not found: " + method);
  return Json::object({{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", *result}});
}

}  // namespace orvanta::tool_server
