/*
 * Adapts the seven Word commands to the engine functions and registers them in the command table.
 * Five of them fetch their input package through `read_docx_request`; export takes the original as
 * raw bytes or base64 instead, and the audit works on JSON alone. The two that can write a file,
 * export and polish, resolve the target before the work starts and write it last, and they return
 * the package in the reply as well. The file itself keeps no state between calls.
 */
#include "commands/docx/commands.h"

#include "base/crypto.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/docx/audit/audit.h"
#include "commands/docx/export/new_package.h"
#include "commands/docx/export/patch.h"
#include "commands/docx/export/polish.h"
#include "commands/docx/frame.h"
#include "commands/docx/import/editor_json.h"
#include "commands/docx/paragraphs.h"
#include "commands/docx/template_profile.h"
#include "commands/fs/atomic_write.h"
#include "shell/command_table.h"

namespace orvanta::docx {

Json docx_import_ooxml(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                       std::optional<std::string> docx_base64) {
  return import_reply(import_docx(read_docx_request(app, project, file_path, docx_base64)));
}

OoxmlInspection docx_inspect_ooxml(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                                   std::optional<std::string> docx_base64) {
  return inspect_ooxml(read_docx_request(app, project, file_path, docx_base64));
}

ParagraphExtraction docx_extract_paragraphs(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                                            std::optional<std::string> docx_base64) {
  return extract_paragraphs(read_docx_request(app, project, file_path, docx_base64));
}

namespace {

/// Creates the missing folders first; the file appears whole or not at all.
void write_export(const Path& target, std::string_view package, std::string_view folder_failure) {
  // A bare file name has no parent path, so the check keeps an empty path away from `create_dirs`.
  if (target.has_parent_path() && !is_dir(target.parent_path())) {
    attempt(folder_failure, [&] { create_dirs(target.parent_path()); });
  }
  fs::write_file_atomic(target, package);
}

}  // namespace

Json docx_export_ooxml(App& app, fs::ProjectState& project, Json doc, std::optional<std::string> file_path,
                       std::optional<Json> profile, std::optional<Bytes> original_bytes,
                       std::optional<std::string> original_docx_base64) {
  std::string original;
  // Raw bytes win over base64. Empty bytes fall through to the base64 text, and blank text counts
  // as no original.
  if (original_bytes && !original_bytes->data.empty()) {
    original = std::move(original_bytes->data);
  } else if (original_docx_base64 && !is_blank(*original_docx_base64)) {
    original = attempt("解码 original_docx_base64 失败: ", [&] { return base64_decode(trim(*original_docx_base64)); });
  }
  // Resolving the target before the build means that a failure here costs no work and writes
  // nothing.
  std::optional<Path> target;
  if (file_path && !is_blank(*file_path)) target = resolve_docx_path_in_scope(app, project, *file_path, PathUse::write);
  const Json caller_profile = profile.value_or(Json());
  // An empty original selects a new document, and that includes base64 text which decodes to
  // nothing. `doc` is moved from in the patch branch alone, so the other branch still sees it
  // whole.
  const std::string package =
      original.empty() ? build_new_docx(doc, caller_profile) : patch_docx(std::move(doc), caller_profile, original);
  if (target) write_export(*target, package, "创建导出目录失败: ");
  // `byte_length` counts the raw package, not the base64 text: 3 bytes give 4 characters but a
  // length of 3.
  return editor::record("ok", true, "docx_base64", base64_encode(package), "byte_length", package.size(), "error",
                        nullptr);
}

Json docx_apply_polish(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                       std::optional<std::string> docx_base64, std::optional<std::string> output_path, std::string mode,
                       std::optional<std::string> author, Json revisions) {
  // Checked first because `polish_docx` is handed the items of the array.
  if (!revisions.is_array()) fail("invalid args `revisions` for command `docx_apply_polish`: not an array");
  std::optional<Path> target;
  if (output_path && !is_blank(*output_path)) {
    target = resolve_docx_path_in_scope(app, project, *output_path, PathUse::write);
  }
  const std::string package = read_docx_request(app, project, file_path, docx_base64);
  // A missing or blank author is replaced by a fixed name, so the polish step gets one that is not
  // blank.
  const std::string reviewer = author && !is_blank(*author) ? *author : std::string("Velmora Zelmar");
  PolishResult result = polish_docx(package, revisions.items(), mode, reviewer);
  // Written after the polish has returned, so an exception in it leaves an existing target file
  // untouched.
  if (target) write_export(*target, result.package, "创建输出目录失败: ");
  return editor::record("ok", true, "docx_base64", base64_encode(result.package), "byte_length", result.package.size(),
                        "applied_count", result.applied_count, "skipped_count", result.skipped_count, "skipped_reasons",
                        Json(result.skipped_reasons), "error", nullptr);
}

Json docx_audit_document(Json doc, std::optional<Json> profile, std::optional<Json> inspection) {
  // A missing profile or inspection is passed on as a default `Json`.
  return audit_document(doc, profile.value_or(Json()), inspection.value_or(Json()));
}

Json docx_extract_template(App& app, fs::ProjectState& project, std::optional<std::string> file_path,
                           std::optional<std::string> docx_base64, std::optional<std::string> file_name) {
  const std::string package = read_docx_request(app, project, file_path, docx_base64);
  // The name does not choose the file to read; it only goes to the profile extraction along with
  // the package.
  const std::string name = file_name && !is_blank(*file_name) ? *file_name : std::string("自定义模板.docx");
  return editor::record("ok", true, "profile", extract_template_profile(package, name), "error", nullptr);
}

namespace {

// The names in braces stand in the order of the handler's parameters after `app` and `project`. A
// new parameter needs its name at the same place in the list.
void register_commands(CommandTable& table) {
  table.add("docx_import_ooxml", docx_import_ooxml, {"filePath", "docxBase64"}).on_task_failure("OOXML 导入任务异常: ");
  table.add("docx_inspect_ooxml", docx_inspect_ooxml, {"filePath", "docxBase64"})
      .on_task_failure("OOXML 扫描任务异常: ");
  table.add("docx_extract_paragraphs", docx_extract_paragraphs, {"filePath", "docxBase64"})
      .on_task_failure("提取段落任务异常: ");
  table
      .add("docx_export_ooxml", docx_export_ooxml,
           {"doc", "filePath", "profile", "originalBytes", "originalDocxBase64"})
      .on_task_failure("OOXML 导出任务异常: ");
  table
      .add("docx_apply_polish", docx_apply_polish,
           {"filePath", "docxBase64", "outputPath", "mode", "author", "revisions"})
      .on_task_failure("润色补丁任务异常: ");
  table.add("docx_audit_document", docx_audit_document, {"doc", "profile", "inspection"})
      .on_task_failure("文档体检任务异常: ");
  table.add("docx_extract_template", docx_extract_template, {"filePath", "docxBase64", "fileName"})
      .on_task_failure("提取模板任务异常: ");
}

}  // namespace

// The header's `extern` declaration gives this constant external linkage; a namespace-scope
// `const` would otherwise be local to this file.
const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::docx
