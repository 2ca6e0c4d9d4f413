// What the office commands share while the application runs: the lock that lets one render at a time drive
// LibreOffice, the finished renders, and the means to end a run that is under way when the application exits.
#pragma once

#include <mutex>
#include <stop_token>

#include "commands/office/libreoffice.h"
#include "commands/office/render_cache.h"

namespace orvanta::office {

struct OfficeEngineState {
  /// Held for the whole of one render, from its second cache look-up to its answer.
  std::mutex render_lock;
  RenderCache render_cache;
  /// Ends the running engine, with everything it started, at exit; later renders fail at once.
  std::stop_source closing;

  /// Does not change once commands run.
  Duration engine_run_limit = kEngineRunLimit;
};

/// The step at exit: kills the running engine's processes and waits, briefly, for its render to clear its folder.
void stop_office_engine(OfficeEngineState& state);

}  // namespace orvanta::office
