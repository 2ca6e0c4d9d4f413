#include "commands/office/state.h"

#include <thread>

namespace orvanta::office {
namespace {

/// Killing a process tree takes at most two seconds; removing a work folder, far less.
constexpr Duration kExitPatience = 3s;

}  // namespace

void stop_office_engine(OfficeEngineState& state) {
  state.closing.request_stop();
  // Polled: a timed wait on a mutex is one thing the thread sanitizer cannot follow.
  for (const Deadline deadline(kExitPatience); !deadline.passed(); std::this_thread::sleep_for(10ms)) {
    if (!state.render_lock.try_lock()) continue;
    state.render_lock.unlock();
    return;
  }
}

}  // namespace orvanta::office
