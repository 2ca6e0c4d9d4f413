// The agent's two drawing tools: a picture for a slide deck, stored in the deck's assets/ with a copy in images/,
// and a conceptual schematic for the paper, stored in the workspace's figures/. Both return indented JSON.
#pragma once

#include <string>

#include "base/json.h"
#include "base/path.h"

namespace orvanta::media {

std::string generate_slide_image(const Path& root, const Json& args);
std::string generate_paper_schematic(const Path& root, const Json& args);

}  // namespace orvanta::media
