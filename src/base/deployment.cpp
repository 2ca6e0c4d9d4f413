/*
 * Answers what a deployment has chosen: where a setting has an environment variable, that is
 * looked up again at each call, since nothing is cached here.
 */
#include "base/deployment.h"

#include "base/environment.h"
#include "base/text.h"

namespace orvanta::deployment {

std::string gateway_url() {
  const std::string url = non_blank(environment_variable("NERITH_GATEWAY_URL")).value_or(ORVANTA_GATEWAY_URL);
  // The built-in default is trimmed too, so a caller can append a path that begins with a slash.
  return std::string(trim_end(url, "/"));
}

std::vector<PackageIndex> package_indexes() {
  const auto address = [](const char* variable, std::string_view fallback) {
    return non_blank(environment_variable(variable)).value_or(std::string(fallback));
  };
  // The names view string literals; the addresses are owned copies.
  return {{"tsinghua", address("NERITH_PACK_INDEX_TSINGHUA", "https://pypi.tuna.tsinghua.edu.cn/simple")},
          {"pypi", address("NERITH_PACK_INDEX_PYPI", "https://pypi.org/simple")}};
}

std::string translator_package() {
  return non_blank(environment_variable("NERITH_TRANSLATOR_PACKAGE")).value_or("pdf2zh-next==2.10.2");
}

std::string_view figure_package_index() { return ORVANTA_FIGURE_PACKAGE_INDEX; }

std::optional<std::string> contact_email() { return non_blank(environment_variable("NERITH_CONTACT_EMAIL")); }

}  // namespace orvanta::deployment
