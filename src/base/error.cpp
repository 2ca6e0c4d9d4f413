#include "base/error.h"

#include <cstdio>
#include <cstring>

namespace orvanta {

OsError::OsError(int code) : Error(os_error_text(code)), code_(code) {}

std::string os_error_text(int code) {
  // Unlike strerror, this text does not follow the locale that the toolkit sets.
  const char* description = strerrordesc_np(code);
  return fmt::format("{} (os error {})", description ? description : "Unknown error", code);
}

void write_warning(std::string_view message) {
  const std::string line = fmt::format("[Orvanta] warning: {}\n", message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace orvanta
