#include "base/deployment.h"

#include "base/environment.h"
#include "base/text.h"

namespace orvanta::deployment {

std::string gateway_url() {
  const std::string url = non_blank(environment_variable("NERITH_GATEWAY_URL")).value_or(ORVANTA_GATEWAY_URL);
  return std::string(trim_end(url, "/"));
}

std::optional<std::string> contact_email() { return non_blank(environment_variable("NERITH_CONTACT_EMAIL")); }

}  // namespace orvanta::deployment
