/*
 * Packs an operation's fixed fields, the event type and its texts into one payload and emits it to
 * the page under the shared event name.
 */
#include "commands/slides/events.h"

namespace orvanta::slides {

void EngineEvents::send(std::string_view type, std::string message, std::optional<std::string> summary,
                        std::optional<std::string> output_path) const {
  // Emitting never fails the operation.
  if_possible([&] {
    app.emit(kEngineEvent, Json(PptEngineEvent{kind, workspace_dir, deck_dir, std::string(type), std::move(message),
                                               std::move(summary), std::move(output_path)}));
  });
}

}  // namespace orvanta::slides
