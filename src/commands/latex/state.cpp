/*
 * Tracks the current build as a stop source that exists just while a permit is out, so other
 * threads can ask that build to stop and wait for it to let go.
 */
#include "commands/latex/state.h"

#include "base/error.h"

namespace orvanta::latex {
namespace {

constexpr Duration kStopPatience = 10s;
constexpr Duration kExitPatience = 200ms;

}  // namespace

PaperBuildLock::Permit PaperBuildLock::acquire(std::string_view refusal) {
  const std::lock_guard lock(mutex_);
  if (holder_) fail("{}", refusal);
  holder_.emplace();
  if (closed_) holder_->request_stop();
  return {*this, holder_->get_token()};
}

void PaperBuildLock::release() {
  const std::lock_guard lock(mutex_);
  holder_.reset();
  released_.notify_all();
}

void PaperBuildLock::stop_holder(Duration patience) {
  std::unique_lock lock(mutex_);
  if (!holder_) return;
  std::stop_source stopped = *holder_;
  stopped.request_stop();
  // Copies of a stop source compare equal, so the wait also ends if another build has taken the
  // permit meanwhile.
  released_.wait_for(lock, patience, [&] { return holder_ != stopped; });
}

void PaperBuildLock::close(Duration patience) {
  {
    const std::lock_guard lock(mutex_);
    // Set before the stop, so a build that starts in between is stopped too.
    closed_ = true;
  }
  stop_holder(patience);
}

void latex_stop_compilation(LaTeXCompilationState& state) { state.paper_build_lock.stop_holder(kStopPatience); }

void kill_running_compile_tree(LaTeXCompilationState& state) {
  state.closing.request_stop();
  state.paper_build_lock.close(kExitPatience);
}

}  // namespace orvanta::latex
