// What the tool server keeps for the life of the process. Each part has its own lock, held only to read or change it.
#pragma once

#include <atomic>
#include <future>
#include <map>

#include "base/record.h"
#include "shell/app.h"

namespace orvanta::tool_server {

struct McpServerInfo {
  uint16_t port;
  std::string url;
  /// Lives only in memory, and reaches the agent through its environment.
  std::string token;
};

/// The filters that the user set for the latest turn of a literature agent.
struct ExploreSearchDefaults {
  std::optional<std::string> project_id;
  std::optional<int32_t> year_from;
  std::optional<int32_t> year_to;
  std::optional<bool> only_oa_pdf;
  std::optional<bool> exclude_preprints;
  std::optional<std::vector<std::string>> sources;
};
ORVANTA_RECORD(ExploreSearchDefaults, camel_case, project_id, year_from, year_to, only_oa_pdf, exclude_preprints,
               sources)

/// The key of the search defaults of a turn that names no project.
inline constexpr char kNoProjectKey[] = "__default__";

struct BridgeOutcome {
  Json payload;
  std::optional<std::string> error;
};

/// Lets the calls on one workspace take turns.
class WorkspaceLocks {
 public:
  [[nodiscard]] std::unique_lock<std::mutex> lock(const Path& workspace) {
    std::mutex& mutex = (*mutexes_.lock())[workspace];
    return std::unique_lock(mutex);
  }

 private:
  Guarded<std::map<Path, std::mutex>> mutexes_;
};

struct NerithMcpServerState {
  /// Ends the server, the wait for any request or page reply, and the tools' child processes.
  void shut_down() {
    closing.request_stop();
    for (auto& [call_id, reply] : pending_bridge_calls.exchange({})) reply.set_value(std::nullopt);
  }

  Guarded<std::optional<McpServerInfo>> server_info;
  /// By project id.
  Guarded<std::map<std::string, ExploreSearchDefaults>> search_defaults;
  /// The project of the latest literature turn in each workspace, whose filters hold for a call that names none.
  Guarded<std::map<Path, std::string>> search_projects;
  /// By call id. A call that is cancelled gets no outcome.
  Guarded<std::map<std::string, std::promise<std::optional<BridgeOutcome>>>> pending_bridge_calls;
  Duration bridge_timeout = 95s;
  /// The time from a connection to the end of its request.
  std::atomic<Duration> request_time_limit{10s};
  WorkspaceLocks ledger_locks;
  WorkspaceLocks preview_locks;
  std::stop_source closing;
};

}  // namespace orvanta::tool_server
