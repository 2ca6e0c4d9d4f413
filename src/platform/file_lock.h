// Keeps other processes out of something on disk. The system releases the lock when its holder dies, so none goes
// stale.
#pragma once

#include "base/descriptor.h"

namespace orvanta {

/// Waits for the lock on a file that is open for writing; closing the descriptor gives it back.
void lock_exclusively(const Descriptor& file);

}  // namespace orvanta
