// The export gate: each deck's blocking findings of its last render, kept for the life of the process. It is keyed by
// the deck's canonical folder, so another spelling of the same folder finds the same entry.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/path.h"

namespace orvanta::slides {

struct DeckQaGateEntry {
  std::vector<std::string> flagged;
  uint64_t blocking_count = 0;
  uint32_t average_score = 0;
};

/// A render of the whole deck replaces the entry.
void replace_gate_entry(const Path& deck, DeckQaGateEntry entry);
/// A render of some slides keeps the other slides' lines and replaces those of `rendered` and of the deck.
void merge_gate_entry(const Path& deck, const std::set<std::string>& rendered, const DeckQaGateEntry& entry);
std::optional<DeckQaGateEntry> gate_entry(const Path& deck);

}  // namespace orvanta::slides
