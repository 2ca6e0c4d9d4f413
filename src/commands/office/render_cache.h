// Finished renders kept in memory, so that showing an unchanged document again starts no office program. Bounded by
// entry count and by the bytes of PDF held; the least recently used entry goes first.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::office {

struct OfficeRenderCacheEntry {
  /// `office_render_cache_key`.
  std::string key;
  std::string engine;
  std::string engine_label;
  std::string pdf;
};

struct RenderCacheLimits {
  size_t entries = 6;
  size_t total_bytes = 48 * 1024 * 1024;
  /// A larger PDF is answered but not kept.
  size_t entry_bytes = 24 * 1024 * 1024;
};

/// SHA-256 in hex over the document, the two flags and the engine text exactly as given.
std::string office_render_cache_key(std::string_view docx, bool include_markup, bool update_fields,
                                    std::string_view engine);

class RenderCache {
 public:
  /// A hit becomes the most recently used entry.
  std::optional<OfficeRenderCacheEntry> find(std::string_view key);
  /// Replaces an entry of the same key, then drops the oldest until the limits hold; the newest always stays.
  void store(OfficeRenderCacheEntry entry);

 private:
  const RenderCacheLimits limits_;
  std::mutex mutex_;
  std::deque<OfficeRenderCacheEntry> entries_;  // Least recently used first.
};

}  // namespace orvanta::office
