// A real secret service on a private session bus.
#pragma once

namespace orvanta::test {

/// Gives the test an empty keyring. The service starts on first use and stays until the process ends, because GLib
/// keeps its first connection to a bus; child processes find it too.
void use_empty_keyring();

}  // namespace orvanta::test
