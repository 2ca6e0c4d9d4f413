// The application with its face on: one core, and the main window that shows the front end.
#pragma once

#include <string>
#include <vector>

#include "shell/context.h"

namespace orvanta::window {

/// Runs until the window is closed or a signal ends the application, then shuts the core down and ends the process.
/// The argument "--automation" lets a WebDriver server drive the page.
[[noreturn]] void run(FrontEndBundle front_end, BuildKind build, std::vector<std::string> arguments);

}  // namespace orvanta::window
