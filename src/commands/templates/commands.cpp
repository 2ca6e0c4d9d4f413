/*
 * Registers the template library's functions in the command table under fixed names, with the
 * argument names of those that take any, and exports this as a feature.
 */
#include "commands/templates/commands.h"

#include "commands/templates/fetch.h"
#include "commands/templates/latex_templates.h"
#include "commands/templates/word_templates.h"
#include "shell/command_table.h"

namespace orvanta::templates {

namespace {

void register_commands(CommandTable& table) {
  table.add("writing_template_cache", writing_template_cache);
  table.add("writing_template_word", writing_template_word, {"id"});
  table.add("writing_template_import_latex", writing_template_import_latex,
            {"projectPath", "id", "zipPath", "referenceOnly"});
  table.add("writing_template_select_paper", writing_template_select_paper, {"projectPath", "mainFile", "compiler"});
  table.add("writing_template_prepare_latex", writing_template_prepare_latex,
            {"projectPath", "sourceFile", "templateId", "templateContent"});
}

}  // namespace

// The header's extern declaration gives this constant external linkage; without it, a
// namespace-level const would be invisible to other source files.
const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::templates
