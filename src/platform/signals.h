// The signals that end the application, turned into something an event loop can wait for.
#pragma once

namespace orvanta {

/// Makes a write to a closed pipe or socket an ordinary error.
void ignore_broken_pipes();

/// A descriptor that becomes readable on SIGTERM, SIGINT or SIGHUP. The first call installs the handlers.
int exit_signal_descriptor();

}  // namespace orvanta
