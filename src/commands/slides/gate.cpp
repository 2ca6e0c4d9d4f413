/*
 * Holds the entries of all decks in one map behind one mutex. Each function keeps the lock for its
 * whole body, and a lookup returns a copy, so no caller touches the map unlocked.
 */
#include "commands/slides/gate.h"

#include <map>
#include <mutex>

#include "commands/slides/deck.h"

namespace orvanta::slides {
namespace {

struct Gate {
  std::mutex mutex;
  std::map<Path, DeckQaGateEntry> entries;
};

Gate& gate() {
  static Gate instance;
  return instance;
}

}  // namespace

void replace_gate_entry(const Path& deck, DeckQaGateEntry entry) {
  const std::lock_guard lock(gate().mutex);
  gate().entries[deck] = std::move(entry);
}

void merge_gate_entry(const Path& deck, const std::set<std::string>& rendered, const DeckQaGateEntry& entry) {
  const std::lock_guard lock(gate().mutex);
  // A deck without an entry gets an empty one here.
  DeckQaGateEntry& stored = gate().entries[deck];
  std::erase_if(stored.flagged, [&](const std::string& line) { return !keep_previous_issue(rendered, line); });
  stored.flagged.insert(stored.flagged.end(), entry.flagged.begin(), entry.flagged.end());
  // Counted from the merged lines, not taken from `entry`: 3 stored, 2 dropped and 1 new give 2.
  stored.blocking_count = stored.flagged.size();
  stored.average_score = entry.average_score;
}

std::optional<DeckQaGateEntry> gate_entry(const Path& deck) {
  const std::lock_guard lock(gate().mutex);
  const auto found = gate().entries.find(deck);
  if (found == gate().entries.end()) return std::nullopt;
  return found->second;
}

}  // namespace orvanta::slides
