// The running application as a command sees it: the state objects, the events, the scopes and the threads.
#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "base/thread_pool.h"
#include "shell/events.h"
#include "shell/scope.h"

namespace orvanta {

class App {
 public:
  /// Registers a state object under its type. Only start-up does this, before any other thread runs.
  template <class State>
  void manage(std::shared_ptr<State> object = std::make_shared<State>()) {
    states_.emplace_back(typeid(State), std::move(object));
  }

  /// State objects live as long as the application and guard themselves.
  template <class State>
  State& state() {
    return *static_cast<State*>(find_state(typeid(State)));
  }

  void emit(std::string_view event, const Json& payload) { events_.emit(event, payload); }
  EventHub& events() { return events_; }

  /// What the page may read and write by itself.
  PathScope& fs_scope() { return fs_scope_; }
  /// What the page may load through the asset endpoint.
  PathScope& asset_scope() { return asset_scope_; }

  /// Runs `task` in the background. One that could block for long needs a stop token that shutdown fires.
  void spawn(std::function<void()> task) { pool_.submit(std::move(task)); }
  bool wait_until_idle(Duration limit) { return pool_.wait_until_idle(limit); }

 private:
  void* find_state(std::type_index type) const;

  EventHub events_;
  PathScope fs_scope_;
  PathScope asset_scope_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
  ThreadPool pool_;  // Last, so that its tasks end before anything they use.
};

}  // namespace orvanta
