// The window's own embedded files: the page's bridge script and the application's icons.
#pragma once

#include "base/embedded.h"

namespace orvanta {

EmbeddedFiles window_scripts();
/// One PNG for each size.
EmbeddedFiles window_icons();

}  // namespace orvanta
