// The agent's stock photo tool: real photographs from Wikimedia Commons (no key), Unsplash or Pexels (each with its
// key), listed with licence and author, and one of them downloaded into a deck with a ready attribution line.
#pragma once

#include <string>

#include "base/json.h"
#include "base/path.h"

namespace orvanta::media {

std::string fetch_stock_image(const Path& root, const Json& args);

/// Markup removed and white space collapsed, as the photo services' credit fields need it.
std::string strip_markup(std::string_view text);

}  // namespace orvanta::media
