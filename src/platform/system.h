// What the operating system says about itself.
#pragma once

#include <optional>
#include <string>

namespace orvanta {

struct SystemInfo {
  std::string name;
  std::string family;
  std::string version;
  std::string architecture;
  std::string executable_extension;
  /// A language tag such as "zh-CN".
  std::optional<std::string> locale;
};

SystemInfo system_info();

}  // namespace orvanta
