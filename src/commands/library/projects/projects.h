// A research project ties together what belongs to one paper: its workspace folder, the library papers assigned to it,
// and the ids of its sessions and documents. The folder outlives the project.
#pragma once

#include "commands/library/store/database.h"

namespace orvanta::library {

struct ResearchProjectDto {
  std::string project_id;
  std::string name;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  std::optional<std::string> workspace_dir;
  std::optional<std::string> library_collection_id;
  std::vector<std::string> assigned_paper_ids;
  std::vector<std::string> explore_session_ids;
  std::optional<std::string> word_doc_id;
  std::optional<std::string> review_session_id;
  std::optional<std::string> ppt_deck_id;
  std::optional<std::string> autopaper_blueprint_id;
};
ORVANTA_RECORD(ResearchProjectDto, camel_case, project_id, name, created_at, updated_at, workspace_dir,
               library_collection_id, (assigned_paper_ids, or_default), (explore_session_ids, or_default), word_doc_id,
               review_session_id, ppt_deck_id, autopaper_blueprint_id)

struct CreateResearchProjectInput {
  std::optional<std::string> project_id;
  std::string name;
  /// Absolute, or relative to the application's workspaces folder.
  std::optional<std::string> workspace_dir;
  std::optional<std::string> library_collection_id;
  std::optional<std::vector<std::string>> assigned_paper_ids;
  std::optional<std::vector<std::string>> explore_session_ids;
};
ORVANTA_RECORD(CreateResearchProjectInput, camel_case, project_id, name, workspace_dir, library_collection_id,
               assigned_paper_ids, explore_session_ids)

ResearchProjectDto library_create_research_project(LibraryState& library, const CreateResearchProjectInput& input);

/// Replaces all but the creation time, and creates a project that does not exist.
ResearchProjectDto library_update_research_project(LibraryState& library, ResearchProjectDto project);

/// The most recently changed first.
std::vector<ResearchProjectDto> library_list_research_projects(LibraryState& library);

/// Its blueprints and claims go with it; its papers and files stay.
void library_delete_research_project(LibraryState& library, const std::string& project_id);

/// Adds or removes papers, and returns the project's list.
std::vector<std::string> library_set_project_papers(LibraryState& library, const std::string& project_id,
                                                    const std::vector<std::string>& paper_ids, bool assigned);

/// Shows the project's folder in the file manager.
void library_open_project_folder(LibraryState& library, const std::string& project_id);

/// In the order they were assigned. An unknown project fails with "研究项目不存在".
std::vector<std::string> read_project_paper_ids(LibraryState& library, const std::string& project_id);

/// The folder is neither created nor checked. An unknown project fails with "Query returned no rows".
Path lookup_project_workspace_dir(LibraryState& library, const std::string& project_id);

/// Fails when the id is taken.
void insert_project_row(Connection& db, const ResearchProjectDto& project);

}  // namespace orvanta::library
