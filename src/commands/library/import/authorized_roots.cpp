/*
 * Gathers the folders into one list, leaving out whichever cannot be determined, so a missing
 * folder shortens the list instead of failing the call.
 */
#include "commands/library/import/authorized_roots.h"

#include "commands/library/store/database.h"
#include "platform/folders.h"

namespace orvanta::library {

std::vector<Path> authorized_roots(const fs::ProjectState& project) {
  std::vector<Path> roots;
  if (const auto root = project.root.copy()) roots.push_back(*root);
  // Both folders are added or neither. Duplicates stay, for instance when the project is the
  // desktop.
  if (const auto own = if_possible(library_paths)) roots.insert(roots.end(), {own->workspaces, own->folder});
  for (const UserFolder folder : {UserFolder::documents, UserFolder::desktop, UserFolder::downloads}) {
    if (const auto path = user_folder(folder)) roots.push_back(*path);
  }
  return roots;
}

}  // namespace orvanta::library
