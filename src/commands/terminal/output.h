// Turns a terminal's bytes into runs of text: few events for a burst, and no noticeable wait for a lone echo.
#pragma once

#include <functional>

#include "platform/pty.h"

namespace orvanta::terminal {

/// Returns at the end of the output. A run is valid UTF-8 and never empty; it goes out 20 ms after its first part came,
/// or once it is longer than 32767 bytes. Reading pauses while `emit` runs, so a program that prints faster than its
/// output is shown has to wait, and nothing piles up here.
void relay_output(Pty& pty, const std::function<void(std::string)>& emit);

}  // namespace orvanta::terminal
