// The slide engine's commands for the page: readiness, render, the PowerPoint and PDF exports, template import,
// clearing deck files and the sheet of the deck's figures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record.h"
#include "shell/feature.h"

namespace orvanta::slides {

extern const Feature feature;

struct EngineStatus {
  bool ok = false;
  std::optional<std::string> ppt_master_dir;
  std::optional<std::string> python_path;
  bool attribution_ok = false;
  Json packages = Json::object();
  std::string message;
};
ORVANTA_RECORD(EngineStatus, snake_case, ok, ppt_master_dir, python_path, attribution_ok, packages, message)

EngineStatus ppt_engine_status();

/// Deletes files of the slide, notes and preview folders only and answers how many were there; stops at the first
/// entry it refuses. An entry that names nothing, or a folder, is passed over.
uint64_t remove_deck_files(const std::string& workspace_dir, const std::string& deck_dir,
                           const std::vector<std::string>& paths);

/// The deck's pictures on one captioned sheet in sources/; nothing when it has fewer than two.
std::optional<std::string> build_figures_sheet(const std::string& workspace_dir, const std::string& deck_dir);

}  // namespace orvanta::slides
