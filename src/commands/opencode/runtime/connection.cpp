/*
 * Builds, sends and checks requests to the agent on the local machine. `send_json` is the full
 * path: prepare, send, check the status, parse; the free functions serve callers that need only
 * some of these steps.
 */
#include "commands/opencode/runtime/connection.h"

#include "base/crypto.h"
#include "base/text.h"

namespace orvanta::opencode {
namespace {

/// A long session carries its images inline.
constexpr size_t kMaxAnswerBytes = size_t{1} << 30;

}  // namespace

HttpRequest AgentConnection::prepare(const AgentRequest& request) const {
  HttpRequest http{.method = request.method,
                   .url = fmt::format("http://127.0.0.1:{}{}", port, request.path),
                   .headers = {{"Authorization", "Basic " + base64_encode(kAgentUsername + (":" + password))}},
                   .connect_timeout = 10s,
                   .stop = stop};
  if (request.workspace_dir) http.url = with_query(http.url, {{"directory", *request.workspace_dir}});
  // With a timeout of 10 s and a patience of 3 the request gets 30 s; the connect timeout is not
  // stretched.
  if (request.timeout) http.total_timeout = *request.timeout * patience;
  if (!request.body.is_null()) {
    http.headers.emplace_back("Content-Type", "application/json");
    http.body = request.body.dump();
  }
  return http;
}

// `check_status` stands outside `attempt` because it puts the action into its message itself;
// inside, the action would appear twice.
Json AgentConnection::send_json(const AgentRequest& request, std::string_view action) const {
  const std::string prefix = fmt::format("{}: ", action);
  HttpResponse response = attempt(prefix, [&] { return send(request); });
  check_status(response, action);
  return attempt(prefix, [&] { return read_json(response); });
}

void check_status(HttpResponse& response, std::string_view action) {
  if (response.ok()) return;
  // A body that cannot be read must not hide the status, so the message then ends with an empty
  // one.
  const std::string body = if_possible([&] { return response.read_body(kMaxAnswerBytes); }).value_or("");
  fail("{} ({}): {}", action, response.status_text(), to_valid_utf8(body));
}

// Lets a redirect pass, which `check_status` refuses.
void fail_on_error_status(const HttpResponse& response) {
  if (response.status() >= 400) fail("HTTP {}", response.status_text());
}

Json read_json(HttpResponse& response) { return Json::parse(response.read_body(kMaxAnswerBytes)); }

}  // namespace orvanta::opencode
