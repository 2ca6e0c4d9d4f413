// Publishing a project through GitHub's own program `gh`, which keeps the user's credentials to itself.
#pragma once

#include "base/record.h"
#include "commands/fs/project.h"

namespace orvanta::git {

struct GhStatus {
  bool installed = false;
  bool authenticated = false;
  std::string username;
};
ORVANTA_RECORD(GhStatus, camel_case, installed, authenticated, username)

struct CreatedRepository {
  std::string url;
  std::string name;
};
ORVANTA_RECORD(CreatedRepository, camel_case, url, name)

GhStatus gh_check();

/// Opens a terminal window for the sign-in and returns; `gh_check` tells when it has succeeded.
std::string gh_auth_login();

/// Makes the new repository the remote "origin", and pushes when there are commits.
CreatedRepository gh_create_repo(fs::ProjectState& project, const Path& dir, const std::string& name, bool is_private,
                                 const std::optional<std::string>& description);

}  // namespace orvanta::git
