// Files that the build compiles into the executable (see `orvanta_embed` in cmake/Embed.cmake).
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace orvanta {

struct EmbeddedFile {
  std::string_view path;
  std::string_view content;
};

/// Sorted by path.
using EmbeddedFiles = std::span<const EmbeddedFile>;

inline std::optional<std::string_view> find_embedded(EmbeddedFiles files, std::string_view path) {
  const auto found = std::ranges::lower_bound(files, path, {}, &EmbeddedFile::path);
  if (found == files.end() || found->path != path) return std::nullopt;
  return found->content;
}

}  // namespace orvanta
