// What every Word command shares: a document path confined to the folders the user works in and naming a .docx,
// and the package bytes from that file or from base64 sent with the request.
#pragma once

#include <optional>
#include <string>

#include "commands/fs/project.h"

namespace orvanta::docx {

enum class PathUse { read, write };

/// The resolved path. A path that is read must be an existing file; one that is written must not be a folder.
Path resolve_docx_path_in_scope(App& app, const fs::ProjectState& project, std::string_view path, PathUse use);

/// The file's bytes when there is a path, otherwise the decoded base64.
std::string load_docx_input(const std::optional<Path>& path, const std::optional<std::string>& base64);

/// Both steps for a command that reads a package: a blank path counts as none.
std::string read_docx_request(App& app, const fs::ProjectState& project, const std::optional<std::string>& file_path,
                              const std::optional<std::string>& base64);

}  // namespace orvanta::docx
