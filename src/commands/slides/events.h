// Progress and outcomes of the slide engine, as the page hears them: one event name, one payload.
#pragma once

#include <optional>
#include <string>

#include "base/record.h"
#include "shell/app.h"

namespace orvanta::slides {

inline constexpr std::string_view kEngineEvent = "nerith-ppt-engine-event";

struct PptEngineEvent {
  std::string kind;
  std::string workspace_dir;
  std::string deck_dir;
  std::string event_type;
  std::string message;
  std::optional<std::string> summary;
  std::optional<std::string> output_path;
};
ORVANTA_RECORD(PptEngineEvent, camel_case, kind, workspace_dir, deck_dir, event_type, message, (summary, omit_empty),
               (output_path, omit_empty))

/// One operation's events: its kind, its workspace as the caller named it, and its deck.
struct EngineEvents {
  App& app;
  std::string kind;
  std::string workspace_dir;
  std::string deck_dir;

  void send(std::string_view type, std::string message, std::optional<std::string> summary = std::nullopt,
            std::optional<std::string> output_path = std::nullopt) const;
  void status(std::string message) const { send("status", std::move(message)); }
};

}  // namespace orvanta::slides
