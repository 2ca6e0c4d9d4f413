/*
 * Computes the key of a render and keeps finished PDFs in a queue ordered by use. A look-up moves
 * its entry to the back, a store adds there, and entries are dropped from the front.
 */
#include "commands/office/render_cache.h"

#include <algorithm>
#include <numeric>

#include "base/crypto.h"

namespace orvanta::office {
namespace {

size_t pdf_bytes(const std::deque<OfficeRenderCacheEntry>& entries) {
  return std::transform_reduce(entries.begin(), entries.end(), size_t{0}, std::plus<>(),
                               [](const OfficeRenderCacheEntry& entry) { return entry.pdf.size(); });
}

}  // namespace

std::string office_render_cache_key(std::string_view docx, bool include_markup, bool update_fields,
                                    std::string_view engine) {
  Sha256 digest;
  digest.update(docx);
  digest.update(include_markup ? "|M1|" : "|M0|");
  digest.update(update_fields ? "F1|" : "F0|");
  digest.update(engine);
  return hex_encode(digest.finish());
}

std::optional<OfficeRenderCacheEntry> RenderCache::find(std::string_view key) {
  const std::lock_guard lock(mutex_);
  const auto found = std::ranges::find(entries_, key, &OfficeRenderCacheEntry::key);
  if (found == entries_.end()) return std::nullopt;
  // `found` is not valid after the erase, so the entry is moved out first; the queue then gets a
  // copy and the caller the original.
  OfficeRenderCacheEntry entry = std::move(*found);
  entries_.erase(found);
  entries_.push_back(entry);
  return entry;
}

void RenderCache::store(OfficeRenderCacheEntry entry) {
  // An oversized PDF returns here and leaves an older entry of the same key in place.
  if (entry.pdf.size() > limits_.entry_bytes) return;
  const std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const OfficeRenderCacheEntry& kept) { return kept.key == entry.key; });
  entries_.push_back(std::move(entry));
  // With the default limits, three PDFs of 20 MB make 60 MB, so the oldest goes and 40 MB remain.
  while (entries_.size() > 1 && (entries_.size() > limits_.entries || pdf_bytes(entries_) > limits_.total_bytes)) {
    entries_.pop_front();
  }
}

}  // namespace orvanta::office
