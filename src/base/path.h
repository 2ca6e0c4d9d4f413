// Paths as values: what can be said about one without touching the disk.
#pragma once

#include <fmt/core.h>

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

using Path = std::filesystem::path;

/// Drops "." components and repeated or trailing separators. Keeps "..", which only the file system can resolve.
Path tidy_path(const Path& path);

bool has_parent_component(const Path& path);

/// What follows `base` in `path`, compared exactly and by whole components; empty when they are the same.
std::optional<Path> relative_to(const Path& path, const Path& base);

inline bool path_starts_with(const Path& path, const Path& base) { return relative_to(path, base).has_value(); }

/// The extension without its dot, in ASCII lower case.
std::string lower_extension(const Path& path);

/// The path with its extension, if any, replaced by `extension`.
inline Path with_extension(Path path, std::string_view extension) { return path.replace_extension(extension); }

}  // namespace orvanta

template <>
struct fmt::formatter<orvanta::Path> : fmt::formatter<fmt::string_view> {
  auto format(const orvanta::Path& path, fmt::format_context& context) const {
    return fmt::format_to(context.out(), "{}", path.native());
  }
};
