// Requests to one running agent server, and the wording of what goes wrong with them.
#pragma once

#include "base/json.h"
#include "platform/http.h"

namespace orvanta::opencode {

inline constexpr const char* kAgentUsername = "opencode";

struct AgentRequest {
  const char* method;
  /// Its ids already escaped: see `path_of`.
  std::string path;
  /// The agent serves each workspace apart. Absent for requests about the server itself.
  std::optional<std::string> workspace_dir;
  std::optional<Duration> timeout;
  Json body;
};

/// `path_of("/session/{}/abort", id)`.
template <class... Ids>
std::string path_of(std::string_view pattern, const Ids&... ids) {
  return fmt::format(fmt::runtime(pattern), percent_encode(ids)...);
}

struct AgentConnection {
  HttpClient client;
  uint16_t port = 0;
  /// Made for this start, and never written to disk.
  std::string password;
  std::stop_token stop;
  int patience = 1;

  HttpRequest prepare(const AgentRequest& request) const;
  /// Throws `HttpError` when no answer comes.
  HttpResponse send(const AgentRequest& request) const { return client.send(prepare(request)); }
  /// The answer as JSON. Every failure begins with `action`.
  Json send_json(const AgentRequest& request, std::string_view action) const;
};

/// Fails with "action (404 Not Found): body" unless the status is 2xx.
void check_status(HttpResponse& response, std::string_view action);
/// For the commands that word an error status as they do a missing answer.
void fail_on_error_status(const HttpResponse& response);
Json read_json(HttpResponse& response);

}  // namespace orvanta::opencode
