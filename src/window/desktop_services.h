// Services of the desktop, reached over the session bus. They wait for the service, so they belong on worker threads.
#pragma once

#include <string>

#include "base/path.h"

namespace orvanta::window {

/// Throws `Error` when the desktop shows no notifications.
void send_notification(const std::string& title, const std::string& body);

/// False when no file manager answers.
bool reveal_in_file_manager(const Path& item);

}  // namespace orvanta::window
