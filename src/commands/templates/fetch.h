// Gets a template's package: the one carried in the executable, else the cached one, else by a download from one of a
// few fixed hosts. A download enters the cache only after its caller has found it usable.
#pragma once

#include <stop_token>

#include "commands/templates/catalogue.h"

namespace orvanta::templates {

struct FetchedPackage {
  std::string bytes;
  /// Only when the bytes were downloaded just now.
  std::optional<Path> cache_path;
};

FetchedPackage fetch_template_package(const CatalogEntry& entry, const std::stop_token& stop);

/// A ZIP file that the user picked, held to the same size.
FetchedPackage read_user_package(const Path& path);

/// Keeps a fresh download for next time, if it can.
void cache_template_package(const FetchedPackage& package);

/// The ids of the downloadable entries that are cached.
std::vector<std::string> writing_template_cache();

}  // namespace orvanta::templates
