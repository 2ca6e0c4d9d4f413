/*
 * Keeps the listeners in a guarded list and calls them in turn on the emitting thread, holding the
 * lock for the whole round.
 */
#include "shell/events.h"

namespace orvanta {

EventHub::Subscription EventHub::listen(Listener listener) {
  const auto listeners = listeners_.lock();
  const auto position = listeners->insert(listeners->end(), std::move(listener));
  // Erasing from a std::list leaves other positions valid, so subscriptions may end in any order,
  // but the hub must outlive them.
  return {&*position, [this, position](void*) { listeners_.lock()->erase(position); }};
}

void EventHub::emit(std::string_view name, const Json& payload) {
  const std::string text = payload.dump();
  const auto listeners = listeners_.lock();
  for (const Listener& listener : *listeners) listener(name, text);
}

}  // namespace orvanta
