/*
 * Keeps research projects as rows whose columns follow the fields of ResearchProjectDto, and finds
 * the folder that belongs to each. Creating and updating first pass the id, name and folder
 * through the checks of validation.h, then write the row. The assigned papers are a JSON list
 * inside that row, so a change to them reads the list, edits it and writes it back within one
 * write call. Paths go through resolve_project_workspace_dir, which gets the project id and the
 * stored folder, if there is one.
 */
#include "commands/library/projects/projects.h"

#include <set>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/workspace.h"
#include "commands/library/projects/validation.h"
#include "platform/process.h"

namespace orvanta::library {
namespace {

/// In the order of `ResearchProjectDto`'s fields.
constexpr std::string_view kProjectColumns =
    "id, name, created_at, updated_at, workspace_dir, library_collection_id, assigned_paper_ids_json, "
    "explore_session_ids_json, word_doc_id, review_session_id, ppt_deck_id, autopaper_blueprint_id";

// The whole record is bound, so the parameters run from ?1 to ?12 in field order. ?3, the creation
// time, is left unused on purpose: an update must not alter it.
constexpr std::string_view kUpdateProject = R"(
  UPDATE research_projects SET
    name = ?2, updated_at = ?4, workspace_dir = ?5, library_collection_id = ?6, assigned_paper_ids_json = ?7,
    explore_session_ids_json = ?8, word_doc_id = ?9, review_session_id = ?10, ppt_deck_id = ?11,
    autopaper_blueprint_id = ?12
  WHERE id = ?1)";

/// Strict, unlike the listing: a damaged list must not be taken for an empty one and then overwritten.
TextList read_paper_ids(Connection& db, const std::string& project_id) {
  const auto list =
      db.query_first<std::string>("SELECT assigned_paper_ids_json FROM research_projects WHERE id = ?1", project_id);
  if (!list) fail("研究项目不存在");
  return parse_stored<TextList>(*list);
}

// Keeps the order and skips repeats: adding b, c, c to a, b gives a, b, c. Only an id that is new
// to the list is looked up, so one already listed cannot make the call fail.
void append_new_papers(Connection& db, TextList& list, const TextList& paper_ids) {
  std::set<std::string> listed(list.begin(), list.end());
  for (const std::string& id : paper_ids) {
    if (!listed.insert(id).second) continue;
    // Failing here comes before the caller's UPDATE, so one unknown paper leaves the stored list
    // as it was.
    if (!db.query_first<bool>("SELECT 1 FROM papers WHERE id = ?1", id)) fail("文献不存在：{}", id);
    list.push_back(id);
  }
}

// Ids that are not in the list are ignored, and the remaining papers keep their order.
void remove_papers(TextList& list, const TextList& paper_ids) {
  const std::set<std::string> unwanted(paper_ids.begin(), paper_ids.end());
  std::erase_if(list, [&](const std::string& id) { return unwanted.contains(id); });
}

std::optional<std::string> stored_workspace_dir(LibraryState& library, const std::string& project_id) {
  // Two layers of optional: the outer one is empty when there is no such project, the inner one
  // when the project has no folder of its own.
  const auto row = library.reader()->query_first<std::optional<std::string>>(
      "SELECT workspace_dir FROM research_projects WHERE id = ?1", project_id);
  if (!row) fail("Query returned no rows");
  return *row;
}

}  // namespace

// The plain placeholders take the record's fields in turn, so their number and the column list
// must match it.
void insert_project_row(Connection& db, const ResearchProjectDto& project) {
  db.execute(
      fmt::format("INSERT INTO research_projects ({}) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", kProjectColumns),
      project);
}

ResearchProjectDto library_create_research_project(LibraryState& library, const CreateResearchProjectInput& input) {
  if (is_blank(input.name)) fail("研究项目名称不能为空");
  // Runs ahead of validate_safe_text, which refuses these names too but with a more general
  // message.
  if (could_escape_folder(input.name)) fail("研究项目名称禁止包含路径穿越字符 (..)");
  if (contains(input.workspace_dir.value_or(""), "..")) fail("工作区路径禁止包含 ..");
  const std::string name = validate_safe_text(kProjectNameLabel, input.name);
  if_possible([] { create_dirs(library_paths().workspaces); });

  const int64_t now = now_unix_secs();
  const ResearchProjectDto project{
      .project_id = validate_safe_text(kProjectIdLabel, non_blank(input.project_id).value_or(new_id("proj-"))),
      .name = name,
      .created_at = now,
      .updated_at = now,
      .workspace_dir = validate_project_workspace_dir(input.workspace_dir),
      .library_collection_id = input.library_collection_id,
      .assigned_paper_ids = input.assigned_paper_ids.value_or(TextList{}),
      .explore_session_ids = input.explore_session_ids.value_or(TextList{}),
  };
  library.write([&](Connection& db) { attempt("创建研究项目失败: ", [&] { insert_project_row(db, project); }); });
  return project;
}

// The checked and trimmed values replace the caller's before anything is written, and the caller's
// update time is overwritten.
ResearchProjectDto library_update_research_project(LibraryState& library, ResearchProjectDto project) {
  project.project_id = validate_safe_text(kProjectIdLabel, project.project_id);
  project.name = validate_safe_text(kProjectNameLabel, project.name);
  project.workspace_dir = validate_project_workspace_dir(project.workspace_dir);
  project.updated_at = now_unix_secs();
  library.write([&](Connection& db) {
    // The count of changed rows tells whether the project exists: above 0 the work is done, at 0
    // the same record is inserted instead.
    if (attempt("更新研究项目失败: ", [&] { return db.execute(kUpdateProject, project); }) > 0) return;
    ResearchProjectDto row = project;
    // A new row needs a creation time; without a positive one it takes the time of this update.
    if (row.created_at <= 0) row.created_at = row.updated_at;
    attempt("写入研究项目失败: ", [&] { insert_project_row(db, row); });
  });
  return project;
}

std::vector<ResearchProjectDto> library_list_research_projects(LibraryState& library) {
  return library.reader()->query<ResearchProjectDto>(
      fmt::format("SELECT {} FROM research_projects ORDER BY updated_at DESC, created_at DESC", kProjectColumns));
}

void library_delete_research_project(LibraryState& library, const std::string& project_id) {
  const std::string id = validate_safe_text(kProjectIdLabel, project_id);
  library.write([&](Connection& db) {
    // Claims go first, because the subquery finds them through the blueprint rows that the next
    // statement deletes.
    db.execute("DELETE FROM claim_ledger WHERE blueprint_id IN (SELECT id FROM paper_blueprints WHERE project_id = ?1)",
               id);
    db.execute("DELETE FROM paper_blueprints WHERE project_id = ?1", id);
    db.execute("DELETE FROM research_projects WHERE id = ?1", id);
  });
}

TextList library_set_project_papers(LibraryState& library, const std::string& project_id, const TextList& paper_ids,
                                    bool assigned) {
  return library.write([&](Connection& db) {
    // Reading inside the write call keeps the list and its update together. An unknown project
    // fails here, even for an empty request.
    TextList list = read_paper_ids(db, project_id);
    // Nothing to change, so the update time stays and the project keeps its place in the listing.
    if (paper_ids.empty()) return list;
    assigned ? append_new_papers(db, list, paper_ids) : remove_papers(list, paper_ids);
    db.execute("UPDATE research_projects SET assigned_paper_ids_json = ?2, updated_at = ?3 WHERE id = ?1", project_id,
               list, now_unix_secs());
    return list;
  });
}

void library_open_project_folder(LibraryState& library, const std::string& project_id) {
  const auto stored = stored_workspace_dir(library, project_id);
  const Path folder = fs::resolve_project_workspace_dir(project_id, stored);
  // Only the folder of a project without a stored path is created. A stored folder that has gone
  // is not made again.
  if (!stored) create_dirs(folder);
  const Path canonical = canonical_path(folder);
  if (!is_dir(canonical)) fail("项目路径不是文件夹");
  open_with_default_program(canonical);
}

TextList read_project_paper_ids(LibraryState& library, const std::string& project_id) {
  return read_paper_ids(*library.reader(), project_id);
}

Path lookup_project_workspace_dir(LibraryState& library, const std::string& project_id) {
  return fs::resolve_project_workspace_dir(project_id, stored_workspace_dir(library, project_id));
}

}  // namespace orvanta::library
