// What the language-model commands share: one HTTP client, and the chat requests in flight. The page may cancel a
// request by its id at any moment, also before the request has arrived, so early cancels are remembered.
#pragma once

#include <deque>
#include <map>

#include "base/guarded.h"
#include "commands/llm/transport.h"

namespace orvanta::llm {

enum class OnCancel { stay_silent, emit_done };

class StreamRegistration;

class LlmStreamState {
 public:
  /// For a request that no id can cancel; it still ends at shutdown.
  GatewayLink link(std::string api_key, Duration timeout) const;

  /// Whether the id was cancelled while nothing ran under it. The answer is given once.
  bool take_cancel_mark(const std::string& request_id);
  /// Nothing when the id was cancelled meanwhile. A request that is running under the id runs on without it.
  std::shared_ptr<StreamRegistration> register_running_request(const std::string& request_id, OnCancel on_cancel);
  /// Stops the request, or marks the id when there is none. True when the caller must announce the end.
  bool cancel(const std::string& request_id);
  /// Stops every request, without events.
  void shut_down() { closing_.request_stop(); }

  /// Of chats and embeddings: for the head of a reply, and for each silence in it.
  Duration chat_timeout = 60s;

 private:
  friend StreamRegistration;

  struct RunningRequest {
    std::stop_source stop;
    OnCancel on_cancel;
  };
  struct Requests {
    std::map<std::string, RunningRequest> running;
    /// Oldest first.
    std::deque<std::string> cancelled;
  };

  HttpClient chat_client_;
  Guarded<Requests> requests_;
  std::stop_source closing_;
};

/// A running request's place in the registry, which it gives up when this is dropped.
class StreamRegistration {
 public:
  StreamRegistration(LlmStreamState& state, std::string request_id, std::stop_source stop);
  ~StreamRegistration();

  GatewayLink link(std::string api_key) const;
  /// Decides the race between the request's end and a cancel: true when the request is to report its own outcome.
  bool claim_outcome() { return stop_.request_stop(); }

 private:
  LlmStreamState& state_;
  std::string request_id_;
  std::stop_source stop_;
  std::stop_callback<std::function<void()>> on_closing_;
};

}  // namespace orvanta::llm
