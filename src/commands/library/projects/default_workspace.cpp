/*
 * Creates the "default" folder among the workspaces and copies in whichever of three bundled
 * samples is absent, so a later call restores a deleted sample and leaves an edited one alone.
 */
#include "commands/library/projects/default_workspace.h"

#include "base/files.h"
#include "commands/library/store/database.h"
#include "shell/resources.h"

namespace orvanta::library {

Path workspace_ensure_default() {
  Path folder = library_paths().workspaces / "default";
  attempt("Failed to create default workspace: ", [&] { create_dirs(folder); });
  for (const std::string name : {"main_zh_ctex.tex", "main_en_article.tex", "references.bib"}) {
    if (!path_exists(folder / name)) write_bytes(folder / name, resource("default-workspace/" + name));
  }
  return folder;
}

}  // namespace orvanta::library
