// Where things live on this machine, by the XDG conventions. None of these creates a folder.
#pragma once

#include <optional>

#include "base/path.h"

namespace orvanta {

/// These throw `Error` when the user has no home folder.
Path home_dir();
Path config_home();
Path data_home();
Path cache_home();
Path app_data_dir();
Path app_config_dir();

enum class UserFolder { documents, desktop, downloads };

/// Nothing when the folder is not set up, or is the home folder itself.
std::optional<Path> user_folder(UserFolder folder);

Path executable_path();

/// Where the build and the installer put the programs and large files that ship with the application.
Path bundled_resources_dir();

}  // namespace orvanta
