/*
 * Plugs the office commands into the application: one OfficeEngineState is created for the whole
 * run, the table gets the four commands, and at exit the same state is used to end a render that
 * is under way.
 */
#include "commands/office/commands.h"

#include "commands/office/docx_files.h"
#include "commands/office/engines.h"
#include "commands/office/render.h"
#include "shell/command_table.h"

namespace orvanta::office {
namespace {

void register_commands(CommandTable& table) {
  table.add("office_detect_engines", office_detect_engines, {"forceRefresh"});
  table.add("office_stat_docx", office_stat_docx, {"filePath"});
  table.add("office_open_external_docx", office_open_external_docx, {"filePath"});
  // The function's first parameter, the engine state, has no name in this list.
  table.add("office_render_docx_pdf", office_render_docx_pdf,
            {"docxBase64", "includeMarkup", "preferredEngine", "updateFields"});
}

}  // namespace

const Feature feature{.manage = [](App& app) { app.manage<OfficeEngineState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { stop_office_engine(app.state<OfficeEngineState>()); }};

}  // namespace orvanta::office
