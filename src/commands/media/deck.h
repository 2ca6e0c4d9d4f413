// Where a picture goes in a slide deck: the deck's assets/ folder, with a copy in images/, both inside the workspace.
// The deck is named by a workspace-relative folder, checked by the deck rule of fs before anything is created.
#pragma once

#include <string>
#include <string_view>

#include "base/path.h"

namespace orvanta::media {

struct DeckImageTarget {
  /// Inside the workspace, through the path guard.
  Path path;
  /// Workspace-relative, with "/".
  std::string saved_path;
  /// As a slide in a folder of the deck refers to it.
  std::string html_src;
};

DeckImageTarget deck_asset_target(const Path& root, std::string_view deck, std::string_view name,
                                  std::string_view extension);
/// Best effort: a copy that cannot be written is left out silently. Returns the reference to the copy.
std::string mirror_deck_image(const Path& root, std::string_view deck, std::string_view name,
                              std::string_view extension, std::string_view bytes);

/// Saves the picture to assets/, copies it to images/ and returns the placement members of a tool's answer.
struct PlacedImage {
  std::string saved_path;
  std::string html_src;
  std::string images_src;
  std::string html_single_file_src;
  size_t size_bytes;
};
PlacedImage place_deck_image(const Path& root, std::string_view deck, std::string_view name, std::string_view extension,
                             std::string_view bytes);

}  // namespace orvanta::media
