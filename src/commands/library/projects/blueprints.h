// A blueprint is the front end's working plan for a project's paper. Its labels and its document are stored as they
// come; only the document's "claimLedger" array means anything here.
#pragma once

#include "commands/library/store/database.h"

namespace orvanta::library {

struct PaperBlueprintDto {
  std::string id;
  std::string project_id;
  std::string track;
  std::string target_format;
  std::string stage;
  std::string mode;
  std::string blueprint_json;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};
ORVANTA_RECORD(PaperBlueprintDto, camel_case, id, project_id, track, target_format, stage, mode, blueprint_json,
               created_at, updated_at)

/// Those of one project or of all, the most recently saved first.
std::vector<PaperBlueprintDto> library_list_paper_blueprints(LibraryState& library,
                                                             const std::optional<std::string>& project_id);

std::optional<PaperBlueprintDto> library_get_paper_blueprint(LibraryState& library, const std::string& blueprint_id);

/// Also makes it the current blueprint of its project, which is created if need be, and rebuilds its claims.
PaperBlueprintDto library_save_paper_blueprint(LibraryState& library, PaperBlueprintDto blueprint);

}  // namespace orvanta::library
