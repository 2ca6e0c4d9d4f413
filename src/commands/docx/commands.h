// The commands of the Word engine's reading side: import, inspection and paragraph extraction.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "commands/docx/import/import.h"
#include "commands/docx/inspection.h"
#include "commands/docx/paragraphs.h"
#include "commands/fs/project.h"
#include "shell/feature.h"

namespace orvanta::docx {

Json docx_import_ooxml(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                       std::optional<std::string> docx_base64);
OoxmlInspection docx_inspect_ooxml(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                                   std::optional<std::string> docx_base64);
ParagraphExtraction docx_extract_paragraphs(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                                            std::optional<std::string> docx_base64);

extern const Feature feature;

}  // namespace orvanta::docx
