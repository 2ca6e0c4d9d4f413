// The tool server's one command, by which the page answers a job.
#pragma once

#include "shell/feature.h"

namespace orvanta::tool_server {

extern const Feature feature;

}  // namespace orvanta::tool_server
