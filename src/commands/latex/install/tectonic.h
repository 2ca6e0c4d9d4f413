// Installs Tectonic, the one engine that is a single executable: the pinned release is downloaded, checked against its
// digest, unpacked in memory and put into the application's tool folder. A failure leaves an earlier one untouched.
#pragma once

#include "commands/latex/state.h"
#include "commands/latex/toolchain.h"
#include "shell/app.h"

namespace orvanta::latex {

DetectedTexTool install_tectonic_binary(App& app, LaTeXCompilationState& state);

}  // namespace orvanta::latex
