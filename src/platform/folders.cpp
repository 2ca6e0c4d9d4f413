#include "platform/folders.h"

#include "base/deployment.h"
#include "base/environment.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

namespace orvanta {
namespace {

std::optional<Path> absolute_path_from(const char* variable) {
  const auto value = environment_variable(variable);
  if (!value || !value->starts_with('/')) return std::nullopt;
  return tidy_path(*value);
}

Path xdg_base_dir(const char* variable, const char* below_home) {
  const auto configured = absolute_path_from(variable);
  return configured ? *configured : home_dir() / below_home;
}

std::string_view setting_of(UserFolder folder) {
  if (folder == UserFolder::documents) return "XDG_DOCUMENTS_DIR=";
  return folder == UserFolder::desktop ? "XDG_DESKTOP_DIR=" : "XDG_DOWNLOAD_DIR=";
}

}  // namespace

Path home_dir() {
  if (const auto home = absolute_path_from("HOME")) return *home;
  fail("unknown path");
}

Path config_home() { return xdg_base_dir("XDG_CONFIG_HOME", ".config"); }

Path data_home() { return xdg_base_dir("XDG_DATA_HOME", ".local/share"); }

Path cache_home() { return xdg_base_dir("XDG_CACHE_HOME", ".cache"); }

Path app_data_dir() { return data_home() / deployment::kIdentifier; }

Path app_config_dir() { return config_home() / deployment::kIdentifier; }

std::optional<Path> user_folder(UserFolder folder) {
  const auto home = absolute_path_from("HOME");
  const auto settings = if_possible([] { return read_bytes(config_home() / "user-dirs.dirs"); });
  if (!home || !settings) return std::nullopt;
  for (std::string_view line : split_lines(*settings)) {
    const auto quoted = strip_prefix(trim(line), setting_of(folder));
    if (!quoted) continue;
    const Path path = tidy_path(replace_all(trim(*quoted, "\""), "$HOME", home->native()));
    if (path.is_absolute() && path != *home) return path;
  }
  return std::nullopt;
}

Path executable_path() { return canonical_path("/proc/self/exe"); }

Path bundled_resources_dir() { return executable_path().parent_path().parent_path() / "lib/orvanta"; }

}  // namespace orvanta
