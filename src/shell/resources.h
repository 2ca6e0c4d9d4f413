// The repository's resources/ folder (prompts, skills, catalogues), compiled into the executable.
#pragma once

#include "base/embedded.h"
#include "base/error.h"

namespace orvanta {

/// Paths are relative to resources/.
EmbeddedFiles resource_files();

inline std::string_view resource(std::string_view path) {
  if (const auto content = find_embedded(resource_files(), path)) return *content;
  fail("missing resource: {}", path);
}

}  // namespace orvanta
