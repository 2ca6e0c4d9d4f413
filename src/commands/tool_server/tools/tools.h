// The agent's tools. Each returns the text that the agent reads, as a rule indented JSON, or throws `Error`.
// What they take is described, for the agent, in resources/tools/catalogue.json.
#pragma once

#include "commands/tool_server/tool_call.h"

namespace orvanta::tool_server {

std::string list_workspace_files(const ToolCall& call);

/// Passages and papers from the project's share of the library.
std::string search_local_library(const ToolCall& call);
/// From the project's indexed PDF if there is one, else from the open web.
std::string fetch_paper_fulltext(const ToolCall& call);

std::string search_online_papers(const ToolCall& call);
std::string snowball_graph(const ToolCall& call);

/// The agent's only way to the bibliography; it refuses what the literature services do not know.
std::string add_verified_ref(const ToolCall& call);

/// The page's Python worker draws; the answer is what the page sent, with the TIFF when one was asked for.
std::string run_data_plot(const ToolCall& call);

/// A slide deck's previews and audit, its export to PowerPoint behind the render's gate, and a PowerPoint master
/// turned into a deck.
std::string render_slides(const ToolCall& call);
std::string export_pptx(const ToolCall& call);
std::string import_template(const ToolCall& call);

/// Pictures for a slide deck, drawn by the image gateway or found among stock photographs.
std::string generate_slide_image(const ToolCall& call);
std::string fetch_stock_image(const ToolCall& call);
/// A conceptual schematic in figures/, for the paper.
std::string generate_paper_schematic(const ToolCall& call);

std::string prepare_latex_format(const ToolCall& call);
/// A compile that ran and failed is a result, not a failure of the tool.
std::string compile_latex(const ToolCall& call);
std::string run_integrity_gates(const ToolCall& call);
/// Replaces the images in .nerith/preview.
std::string render_pdf_pages(const ToolCall& call);

std::string upsert_workspace_claim(const ToolCall& call);
std::string audit_workspace_claims(const ToolCall& call);
/// Turns a JSON file of results into TeX macros, so that no number is copied by hand.
std::string sync_metrics_macros(const ToolCall& call);

/// An SVG of the workspace, or given inline, to figures/ as vector PDF, PNG and TIFF.
std::string convert_svg(const ToolCall& call);
/// Mermaid and ECharts through the page, raw SVG at once; then exported like every figure.
std::string render_diagram(const ToolCall& call);
/// A drawing that does not compile is a result with its diagnostics, not a failure of the tool.
std::string compile_tikz(const ToolCall& call);
std::string compose_labeled_figure(const ToolCall& call);
std::string figure_theme(const ToolCall& call);
std::string search_sci_icons(const ToolCall& call);

std::string list_domain_packs(const ToolCall& call);
/// Installs the pack when it is not yet, and hands over its plotting guide.
std::string ensure_domain_pack(const ToolCall& call);
/// A plotting script in a pack's own environment, with its figures in the workspace.
std::string run_domain_python(const ToolCall& call);

}  // namespace orvanta::tool_server
