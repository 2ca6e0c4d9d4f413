/*
 * Builds the places of a deck picture and writes it there. place_deck_image() saves to assets/
 * first and then lets mirror_deck_image() try the copy in images/. Each path is resolved through
 * the path guard before it is written to.
 */
#include "commands/media/deck.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/media/images.h"

namespace orvanta::media {
namespace {

// "." is the workspace root itself and adds no prefix: "assets/a.png", against "talk/assets/a.png"
// for the deck "talk".
std::string in_deck(std::string_view deck, std::string_view folder, std::string_view name, std::string_view extension) {
  if (deck == ".") return fmt::format("{}/{}.{}", folder, name, extension);
  return fmt::format("{}/{}/{}.{}", deck, folder, name, extension);
}

}  // namespace

DeckImageTarget deck_asset_target(const Path& root, std::string_view deck, std::string_view name,
                                  std::string_view extension) {
  // Members are initialised in the order written, so the path is resolved before saved_path is
  // moved from.
  std::string saved_path = in_deck(deck, "assets", name, extension);
  return {.path = fs::resolve_path_within_root(saved_path, root),
          .saved_path = std::move(saved_path),
          .html_src = fmt::format("../assets/{}.{}", name, extension)};
}

std::string mirror_deck_image(const Path& root, std::string_view deck, std::string_view name,
                              std::string_view extension, std::string_view bytes) {
  if_possible([&] {
    const Path copy = fs::resolve_path_within_root(in_deck(deck, "images", name, extension), root);
    if (copy.has_parent_path()) create_dirs(copy.parent_path());
    fs::write_file_atomic(copy, bytes);
  });
  // Returned even when the copy failed, so it is no proof that the file exists.
  return fmt::format("../images/{}.{}", name, extension);
}

PlacedImage place_deck_image(const Path& root, std::string_view deck, std::string_view name, std::string_view extension,
                             std::string_view bytes) {
  const DeckImageTarget target = deck_asset_target(root, deck, name, extension);
  // Not wrapped like the copy: an exception here reaches the caller before any copy is tried.
  save_image_capped(target.path, bytes);
  // html_src starts from a slide's folder, one level down, and html_single_file_src from the
  // deck's folder.
  return {.saved_path = target.saved_path,
          .html_src = target.html_src,
          .images_src = mirror_deck_image(root, deck, name, extension, bytes),
          .html_single_file_src = fmt::format("assets/{}.{}", name, extension),
          .size_bytes = bytes.size()};
}

}  // namespace orvanta::media
