// The page's subscriptions to events, and events of its own.
#include <algorithm>

#include "shell/context.h"
#include "shell/plugins/groups.h"
#include "shell/plugins/plugins.h"

namespace orvanta::plugins {
namespace {

// The id returned is what the page later hands to `unlisten`.
uint32_t listen(PageListeners& listeners, std::string event) { return listeners.add(std::move(event)); }

void unlisten(PageListeners& listeners, uint32_t id) { listeners.remove(id); }

// Goes out through the application like the core's own events, so it comes back to the page only
// if the page listens to that name.
void emit(App& app, const std::string& event, const std::optional<Json>& payload) { app.emit(event, payload); }

void emit_to(App& app, const std::string& target, const std::string& event, const std::optional<Json>& payload) {
  // Any other target is ignored without an error.
  if (target == kMainWindow.label) app.emit(event, payload);
}

}  // namespace

uint32_t PageListeners::add(std::string event) {
  const auto listeners = listeners_.lock();
  // Ids start at 1 and are not used again after `remove` or `clear`, because `last_id` only grows.
  // A late `unlisten` from a replaced page therefore cannot hit a new listener.
  listeners->events.emplace(++listeners->last_id, std::move(event));
  return listeners->last_id;
}

bool PageListeners::listens_to(std::string_view event) const {
  // Compares names, not ids: with two listeners on one event, removing the first still leaves the
  // event wanted.
  return std::ranges::any_of(listeners_.lock()->events, [&](const auto& entry) { return entry.second == event; });
}

/// Synchronous, so that they take effect before whatever the page calls next.
void register_events(CommandTable& table) {
  table.add("plugin:event|listen", listen, {"event"}).synchronous();
  table.add("plugin:event|unlisten", unlisten, {"eventId"}).synchronous();
  table.add("plugin:event|emit", emit, {"event", "payload"}).synchronous();
  table.add("plugin:event|emit_to", emit_to, {"target", "event", "payload"}).synchronous();
}

}  // namespace orvanta::plugins
