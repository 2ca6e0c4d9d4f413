// Named, nestable groups of papers. That a parent, paper or collection exists is checked by the foreign keys.
#pragma once

#include "commands/library/store/database.h"

namespace orvanta::library {

struct LibraryCollectionDto {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;
  /// The newest link first.
  std::vector<std::string> paper_ids;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};
ORVANTA_RECORD(LibraryCollectionDto, camel_case, id, name, parent_id, paper_ids, created_at, updated_at)

/// Creates an empty collection; a blank name is refused.
LibraryCollectionDto library_create_collection(LibraryState& library, const std::string& name,
                                               const std::optional<std::string>& parent_id);

void library_rename_collection(LibraryState& library, const std::string& collection_id, const std::string& name);

/// Its papers stay, and its children move to the top level.
void library_delete_collection(LibraryState& library, const std::string& collection_id);

/// By name.
std::vector<LibraryCollectionDto> library_list_collections(LibraryState& library);

void library_assign_paper_collection(LibraryState& library, const std::string& paper_id,
                                     const std::string& collection_id, bool assigned);

/// A link that exists keeps its time.
void link_paper_to_collection(Connection& db, const std::string& paper_id, const std::string& collection_id,
                              int64_t now);

}  // namespace orvanta::library
