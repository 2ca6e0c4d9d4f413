/*
 * One random id serves both names: the hidden one in full, the published one cut to `digits`. Both
 * lie in the same parent, so publishing is a single rename.
 */
#include "commands/templates/staged_folder.h"

#include "base/crypto.h"
#include "base/error.h"
#include "base/files.h"

namespace orvanta::templates {

StagedFolder::StagedFolder(const Path& parent) : id_(new_id()), path_(parent / (".template-" + id_)) {
  create_dirs(path_);
}

StagedFolder::~StagedFolder() {
  // After publishing, nothing is left at this path to remove.
  if_possible([this] { remove_tree(path_); });
}

std::string StagedFolder::publish(std::string_view prefix, size_t digits) {
  std::string name = fmt::format("{}{}", prefix, id_.substr(0, digits));
  rename_no_replace(path_, path_.parent_path() / name);
  return name;
}

}  // namespace orvanta::templates
