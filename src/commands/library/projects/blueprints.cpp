#include "commands/library/projects/blueprints.h"

#include "commands/library/projects/claims.h"
#include "commands/library/projects/projects.h"
#include "commands/library/projects/validation.h"

namespace orvanta::library {
namespace {

/// In the order of `PaperBlueprintDto`'s fields.
constexpr std::string_view kBlueprintColumns =
    "id, project_id, track, target_format, stage, mode, blueprint_json, created_at, updated_at";

constexpr char kUpsertBlueprint[] = R"(
  INSERT INTO paper_blueprints ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
  ON CONFLICT(id) DO UPDATE SET
    project_id = ?2, track = ?3, target_format = ?4, stage = ?5, mode = ?6, blueprint_json = ?7, updated_at = ?9)";

std::string select_blueprints(std::string_view clauses) {
  return fmt::format("SELECT {} FROM paper_blueprints {}", kBlueprintColumns, clauses);
}

void point_project_at(Connection& db, const PaperBlueprintDto& blueprint) {
  const int64_t now = blueprint.updated_at;
  const int64_t changed =
      db.execute("UPDATE research_projects SET autopaper_blueprint_id = ?2, updated_at = ?3 WHERE id = ?1",
                 blueprint.project_id, blueprint.id, now);
  if (changed > 0) return;
  const ResearchProjectDto project{.project_id = blueprint.project_id,
                                   .name = blueprint.project_id,
                                   .created_at = now,
                                   .updated_at = now,
                                   .autopaper_blueprint_id = blueprint.id};
  attempt("自动创建关联研究项目失败: ", [&] { insert_project_row(db, project); });
}

}  // namespace

std::vector<PaperBlueprintDto> library_list_paper_blueprints(LibraryState& library,
                                                             const std::optional<std::string>& project_id) {
  const Lease db = library.reader();
  if (!project_id) return db->query<PaperBlueprintDto>(select_blueprints("ORDER BY updated_at DESC"));
  return db->query<PaperBlueprintDto>(select_blueprints("WHERE project_id = ?1 ORDER BY updated_at DESC"), project_id);
}

std::optional<PaperBlueprintDto> library_get_paper_blueprint(LibraryState& library, const std::string& blueprint_id) {
  return library.reader()->query_first<PaperBlueprintDto>(select_blueprints("WHERE id = ?1"), blueprint_id);
}

PaperBlueprintDto library_save_paper_blueprint(LibraryState& library, PaperBlueprintDto blueprint) {
  blueprint.id = validate_safe_text("论文蓝图 ID", blueprint.id);
  blueprint.project_id = validate_safe_text(kProjectIdLabel, blueprint.project_id);
  blueprint.updated_at = now_unix_secs();
  if (blueprint.created_at <= 0) blueprint.created_at = blueprint.updated_at;
  const Json document = Json::try_parse(blueprint.blueprint_json).value_or(Json());
  library.write([&](Connection& db) {
    point_project_at(db, blueprint);
    attempt("保存论文蓝图失败: ", [&] { db.execute(fmt::format(kUpsertBlueprint, kBlueprintColumns), blueprint); });
    replace_blueprint_claims(db, blueprint.id, document["claimLedger"], blueprint.updated_at);
  });
  return blueprint;
}

}  // namespace orvanta::library
