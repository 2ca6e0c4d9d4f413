/*
 * Each session is a `Pty` shared between the map, its reader thread and whichever command is using
 * it. The reader relays output until it ends, waits for the shell and reports the exit. Whoever
 * erases the id from the map decides what is reported: the reader sends the real code only if the
 * entry was still there.
 */
#include "commands/terminal/sessions.h"

#include "base/crypto.h"
#include "base/environment.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/terminal/output.h"

namespace orvanta::terminal {
namespace {

constexpr char kFallbackPath[] = "/usr/local/bin:/usr/bin:/bin";

// Blanks go first, then quotes, so ` "/bin/zsh" ` becomes /bin/zsh.
std::string_view clean_program_name(std::string_view name) { return trim(trim(name), "\""); }

// An absolute path must be executable and a bare name must be on the PATH. A relative path with a
// slash, such as "bin/zsh", is refused.
bool find_on_path(std::string_view name) {
  return name.starts_with('/') ? is_executable_file(name) : !contains(name, '/') && find_program(name);
}

Path choose_shell(const std::optional<std::string>& wanted) {
  for (const auto& candidate : {wanted, environment_variable("SHELL"), std::optional<std::string>("bash")}) {
    if (candidate && find_on_path(clean_program_name(*candidate))) return clean_program_name(*candidate);
  }
  return "/bin/sh";
}

CommandLine shell_command(const Path& cwd, const std::optional<std::string>& shell) {
  CommandLine command{
      .program = choose_shell(shell), .cwd = cwd, .env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}};
  if (!non_blank(environment_variable("PATH"))) command.env["PATH"] = kFallbackPath;
  return command;
}

/// A signal counts as it does in a shell.
int exit_code(const ExitStatus& status) { return status.code.value_or(status.signal ? 128 + *status.signal : -1); }

void pty_reader_thread(App& app, PtyState& state, const std::string& id, Pty& pty) {
  relay_output(pty, [&](std::string data) {
    app.emit("pty-output", Json::record({{"id", id}, {"data", std::move(data)}}));
  });
  // The session stays known until its shell has ended, so that one which only closed its terminal can still be killed.
  const ExitStatus status = pty.wait();
  pty.kill();
  const bool ended_by_itself = state.sessions.lock()->erase(id) > 0;
  app.emit("pty-exit", Json::record({{"id", id}, {"code", ended_by_itself ? exit_code(status) : 0}}));
}

// Hands out a shared pointer, so the `Pty` stays alive after the lock is released even if the
// session is erased meanwhile.
PtyInstance find_session(const PtyState& state, const std::string& id) {
  const auto sessions = state.sessions.lock();
  const auto found = sessions->find(id);
  if (found == sessions->end()) fail("PTY instance not found: {}", id);
  return found->second;
}

}  // namespace

std::string spawn_pty(App& app, PtyState& state, const Path& cwd, uint16_t cols, uint16_t rows,
                      const std::optional<std::string>& shell) {
  const auto pty = std::make_shared<Pty>(shell_command(cwd, shell), TerminalSize{cols, rows});
  const std::string id = uuid_v4();
  // Registered before the thread starts, since a shell that ends at once would otherwise be erased
  // before it was added and stay in the map.
  state.sessions.lock()->emplace(id, pty);
  // Takes the entry back if the thread cannot be started.
  ScopeExit unregister([&] { state.sessions.lock()->erase(id); });
  app.spawn([&app, &state, id, pty] { pty_reader_thread(app, state, id, *pty); });
  unregister.dismiss();
  return id;
}

void write_pty(PtyState& state, const std::string& id, const std::string& data) {
  find_session(state, id)->write(data);
}

void resize_pty(PtyState& state, const std::string& id, uint16_t cols, uint16_t rows) {
  find_session(state, id)->resize({cols, rows});
}

void kill_pty(PtyState& state, const std::string& id) {
  const PtyInstance pty = find_session(state, id);
  // Erased before the kill. The other way round, the reader could wake first, find the entry and
  // report the signal's code instead of 0.
  state.sessions.lock()->erase(id);
  pty->kill();
}

void pty_kill_all_sessions(PtyState& state) {
  // Emptying the map in one step lets the kills run without the lock, which the readers need.
  for (const auto& [id, pty] : state.sessions.exchange({})) pty->kill();
}

}  // namespace orvanta::terminal
