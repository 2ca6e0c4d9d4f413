// Interactive shells for terminal panes. A session's output reaches the page as "pty-output" events, and one
// "pty-exit" follows the last of them.
#pragma once

#include "platform/pty.h"
#include "shell/app.h"

namespace orvanta::terminal {

using PtyInstance = std::shared_ptr<Pty>;

struct PtyState {
  /// The lock covers the map alone, so a shell that does not read its input holds up no other.
  Guarded<std::map<std::string, PtyInstance>> sessions;
};

/// Starts the first that exists of `shell`, $SHELL, bash and /bin/sh, and gives the session's id.
std::string spawn_pty(App& app, PtyState& state, const Path& cwd, uint16_t cols, uint16_t rows,
                      const std::optional<std::string>& shell);
void write_pty(PtyState& state, const std::string& id, const std::string& data);
void resize_pty(PtyState& state, const std::string& id, uint16_t cols, uint16_t rows);
/// Its "pty-exit" has the code 0.
void kill_pty(PtyState& state, const std::string& id);

void pty_kill_all_sessions(PtyState& state);

}  // namespace orvanta::terminal
