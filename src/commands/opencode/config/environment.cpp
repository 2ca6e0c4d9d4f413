/*
 * Starts from the user's own folders, then blanks the agent's password and each variable that
 * carries a secret.
 */
#include "commands/opencode/config/environment.h"

#include "base/environment.h"
#include "base/record.h"
#include "platform/folders.h"

namespace orvanta::opencode {

Json user_environment(const Secrets& secrets) {
  Json variables = Json::object({{"XDG_CONFIG_HOME", config_home()},
                                 {"XDG_DATA_HOME", data_home()},
                                 {"XDG_CACHE_HOME", cache_home()},
                                 {kNpmOffline, environment_variable(kNpmOffline).value_or("false")},
                                 {kAgentPasswordVariable, ""}});
  // Blanked, not left out: a program inherits whatever the agent does not set anew.
  for (const auto& [name, secret] : secrets) variables.set(name, "");
  return variables;
}

}  // namespace orvanta::opencode
