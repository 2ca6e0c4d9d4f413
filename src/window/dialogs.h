// Native dialogs over the main window. A worker thread calls these and waits for the user, while the window goes on.
#pragma once

#include <gtk/gtk.h>

#include "shell/plugins/plugins.h"

namespace orvanta::window {

std::vector<Path> choose_files(GtkWindow* parent, const plugins::FileDialog& request);

bool show_message(GtkWindow* parent, const plugins::MessageDialog& request);

}  // namespace orvanta::window
