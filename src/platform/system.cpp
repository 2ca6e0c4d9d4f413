/*
 * Combines what `uname` reports with the language found in the environment.
 */
#include "platform/system.h"

#include <sys/utsname.h>

#include "base/environment.h"
#include "base/text.h"

namespace orvanta {
namespace {

std::optional<std::string> user_locale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = environment_variable(variable);
    if (!value) continue;
    // "en_US.UTF-8" is cut to "en_US" and returned as "en-US".
    const std::string name = value->substr(0, value->find_first_of(".@"));
    // Ends the search: LC_ALL=C gives no locale even when LANG names a language.
    if (name == "C" || name == "POSIX") break;
    return replace_all(name, "_", "-");
  }
  return std::nullopt;
}

}  // namespace

SystemInfo system_info() {
  utsname system{};
  uname(&system);
  return {.name = ascii_lower(system.sysname),
          .family = "unix",
          .version = system.release,
          .architecture = system.machine,
          .locale = user_locale()};
}

}  // namespace orvanta
