#include "commands/docx/commands.h"

#include "commands/docx/frame.h"
#include "commands/docx/paragraphs.h"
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

void register_commands(CommandTable& table) {
  table.add("docx_import_ooxml", docx_import_ooxml, {"filePath", "docxBase64"}).on_task_failure("OOXML 导入任务异常: ");
  table.add("docx_inspect_ooxml", docx_inspect_ooxml, {"filePath", "docxBase64"})
      .on_task_failure("OOXML 扫描任务异常: ");
  table.add("docx_extract_paragraphs", docx_extract_paragraphs, {"filePath", "docxBase64"})
      .on_task_failure("提取段落任务异常: ");
}

}  // namespace

const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::docx
