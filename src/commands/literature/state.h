// What all literature work of the process shares. Every operation of this module takes it as its first argument.
#pragma once

#include <condition_variable>
#include <map>

#include "base/guarded.h"
#include "commands/paper/results.h"
#include "platform/http.h"

namespace orvanta::literature {

/// Keeps the starts of requests to one service apart, across all threads.
class RequestSpacer {
 public:
  explicit RequestSpacer(Duration interval) : interval_(interval) {}

  /// Throws `Cancelled` when stopped, without having used up a turn.
  void await_turn(const std::stop_token& stop);

 private:
  Duration interval_;
  std::mutex mutex_;
  std::condition_variable_any stopped_;
  Clock::time_point next_turn_;
};

/// The merged results of the latest searches, for three minutes each.
class SearchCache {
 public:
  std::optional<paper::FoundPapers> find(const std::string& key, Clock::time_point now = Clock::now());
  void store(const std::string& key, paper::FoundPapers found, Clock::time_point now = Clock::now());

 private:
  struct Entry {
    Clock::time_point stored_at;
    paper::FoundPapers found;
  };

  Guarded<std::map<std::string, Entry>> entries_;
};

struct LiteratureState {
  HttpClient http;
  /// arXiv asks for three seconds between the requests to its API.
  RequestSpacer arxiv_requests{3s};
  SearchCache search_cache;
  /// Fired at shutdown; ends every request, wait and conversion.
  std::stop_source closing;
};

}  // namespace orvanta::literature
