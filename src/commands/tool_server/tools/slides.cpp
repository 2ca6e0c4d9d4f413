/*
 * Hands the agent's slide deck calls to the slides commands. The tools here turn loose arguments
 * into the types those commands take, add the app and the workspace, and dump the result as
 * indented JSON.
 */
#include "base/text.h"
#include "commands/slides/export.h"
#include "commands/slides/render_deck.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

// A missing deck_dir becomes empty text, which is left to the slides command to interpret.
std::string deck_of(const ToolCall& call) { return call.args.untrimmed_text("deck_dir").value_or(""); }

std::optional<std::string> optional_text(const ToolCall& call, std::string_view key) {
  return call.args.untrimmed_text(key);
}

}  // namespace

std::string render_slides(const ToolCall& call) {
  std::vector<std::string> slides;
  for (const std::string& slide : call.args.texts("slides")) {
    if (!is_blank(slide)) slides.push_back(trimmed(slide));
  }
  // An empty or all-blank list is passed on as no subset at all, not as a subset with nothing in
  // it.
  std::optional<std::vector<std::string>> subset;
  if (!slides.empty()) subset = std::move(slides);
  return Json(slides::ppt_render_slides(call.app, call.workspace, deck_of(call), subset)).dump_pretty();
}

std::string export_pptx(const ToolCall& call) {
  // native_charts_and_tables is passed on just as it was read, while force comes down to yes or
  // no: anything but an explicit true means no.
  const slides::ExportOptions options{.output_name = optional_text(call, "output_name"),
                                      .template_path = optional_text(call, "template_path"),
                                      .lang = optional_text(call, "lang"),
                                      .native_charts_and_tables = call.args["native_charts_and_tables"].as_bool(),
                                      .force = call.args["force"].as_bool() == true};
  return Json(slides::ppt_export_pptx(call.app, call.workspace, deck_of(call), options)).dump_pretty();
}

std::string import_template(const ToolCall& call) {
  const std::string template_path = call.args.untrimmed_text("template_path").value_or("");
  return Json(slides::ppt_import_template(call.app, call.workspace, deck_of(call), template_path)).dump_pretty();
}

}  // namespace orvanta::tool_server
