// The commands of the Word engine: import, inspection, paragraph extraction, export, polish, the formatting audit
// and the extraction of a profile from a template.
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

/// The in-place save: the edited document written back into the package it came from, optionally also to a file.
Json docx_export_ooxml(App& app, fs::ProjectState& project, Json doc, std::optional<std::string> file_path,
                       std::optional<Json> profile, std::optional<Bytes> original_bytes,
                       std::optional<std::string> original_docx_base64);

/// The polishing assistant's revisions written into the package as tracked changes with comments, or clean.
Json docx_apply_polish(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                       std::optional<std::string> docx_base64, std::optional<std::string> output_path, std::string mode,
                       std::optional<std::string> author, Json revisions);

/// The formatting audit of the editor document against the profile and the imported package's inspection report.
Json docx_audit_document(Json doc, std::optional<Json> profile, std::optional<Json> inspection);

/// The formatting profile of a Word template, from a file or from base64: {ok, profile, error}.
Json docx_extract_template(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                           std::optional<std::string> docx_base64, std::optional<std::string> file_name);

extern const Feature feature;

}  // namespace orvanta::docx
