// A slide deck on disk: its guarded folder, which folder holds its slides and in what order, which slides deck.json
// hides, whether it came from a PowerPoint file, and the two picture folders kept in step.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/path.h"

namespace orvanta::slides {

struct ResolvedDeckDir {
  /// Canonical, inside the workspace.
  Path path;
  /// Workspace-relative with "/", "." for the workspace itself.
  std::string relative;
};

/// Creates the folder when it is missing, after the deck rule and before the path guard has the last word.
ResolvedDeckDir resolve_deck_dir(const Path& workspace, std::string_view deck_dir);

/// "" for the workspace itself, else the relative folder and "/".
std::string deck_prefix(const ResolvedDeckDir& deck);

bool is_roundtrip_deck(const Path& deck);

/// The folders that may hold slides, in the order they are tried.
inline constexpr std::string_view kSlideFolders[] = {"svg_output", "authoring-svg-flat", "slides", "svg_final"};

/// "folder/name" keys, lower-cased; an entry must name its folder.
using HiddenSlides = std::set<std::string>;
void add_hidden_slide(HiddenSlides& hidden, const Json& entry);
HiddenSlides read_hidden_slides(const Path& deck);

struct DeckSlides {
  std::string folder;
  std::vector<Path> slides;
};

/// Never fails: an unreadable folder holds no slides.
DeckSlides list_deck_slides(const Path& deck);
std::vector<Path> list_slide_folder(const Path& deck, std::string_view folder, const HiddenSlides& hidden);

/// Digit runs by value, other runs by their text with ASCII letters lowered.
bool natural_less(std::string_view a, std::string_view b);

/// Whether an earlier render's gate line survives a render of the slides with these labels.
bool keep_previous_issue(const std::set<std::string>& labels, std::string_view line);

/// Copies each picture that is missing or older in assets/ or images/ from the other. Best effort.
void sync_deck_image_folders(const Path& deck);

}  // namespace orvanta::slides
