// Keeps a test away from the developer's own files, keyring and network settings.
#pragma once

#include <optional>
#include <string>

#include "base/files.h"

namespace orvanta::test {

/// Cuts the process off from the session bus, proxies and the configured gateway.
void isolate_from_desktop();

/// Sets an environment variable, or with `nullopt` removes it, until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

/// An empty home folder, which the application's data and settings folders follow.
class TempProfile {
 public:
  const Path& home() const { return folder_.path(); }

 private:
  TempDir folder_{"orvanta-test-"};
  ScopedEnv home_{"HOME", home()};
  ScopedEnv data_{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv cache_{"XDG_CACHE_HOME", std::nullopt};
  ScopedEnv state_{"XDG_STATE_HOME", std::nullopt};
};

/// Writes a file with the folders it needs, and returns its path.
Path put_file(const Path& path, std::string_view content = "");

/// The same for an executable shell script with the given body.
Path put_script(const Path& path, std::string_view body);

}  // namespace orvanta::test
