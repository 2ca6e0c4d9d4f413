/*
 * Cleans a deck folder's name, then refuses what is left if it is empty or could lead outside the
 * workspace.
 */
#include "commands/fs/deck_dir.h"

#include "base/error.h"
#include "base/text.h"

namespace orvanta::fs {

std::string normalize_deck_dir(std::string_view raw, DeckDirEcho echo) {
  // Converting first lets the loops below strip either kind of slash.
  std::string deck = replace_all(trim(raw), "\\", "/");
  while (deck.starts_with("./")) deck.erase(0, 2);
  while (deck.ends_with('/')) deck.pop_back();
  if (deck.empty()) fail("缺少必填参数 deck_dir（例如 'ppt-decks/my-talk'）");
  const bool names_drive = deck.size() > 1 && deck[1] == ':';
  // Refuses ".." anywhere, even in "a..b".
  if (deck.starts_with('/') || contains(deck, "..") || contains(deck, '\0') || names_drive) {
    fail("非法 deck_dir 路径: {}", echo == DeckDirEcho::as_passed ? std::string(raw) : deck);
  }
  return deck;
}

}  // namespace orvanta::fs
