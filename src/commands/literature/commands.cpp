/*
 * Ties the literature commands to the names and argument names by which callers reach them, and
 * ties the feature's shared state to the life of the app. The state is set up by `manage`, and
 * `shut_down` uses that same state to request a stop.
 */
#include "commands/literature/commands.h"

#include "commands/literature/fulltext/fulltext.h"
#include "commands/literature/fulltext/pdf_candidates.h"
#include "commands/literature/presentation/figure_image.h"
#include "commands/literature/presentation/presentation_source.h"
#include "commands/literature/search/search_commands.h"
#include "commands/literature/search/snowball.h"
#include "commands/literature/search/verification.h"
#include "commands/literature/state.h"
#include "shell/command_table.h"

namespace orvanta::literature {

namespace {

void register_commands(CommandTable& table) {
  table.add("nerith_search", nerith_search,
            {"query", "queries", "sources", "yearFrom", "yearTo", "onlyOaPdf", "limit"});
  table.add("nerith_search_stream", nerith_search_stream,
            {"requestId", "query", "queries", "sources", "yearFrom", "yearTo", "onlyOaPdf", "discipline", "limit"});
  table.add("nerith_snowball", nerith_snowball, {"seeds", "yearFrom", "yearTo", "limit"});
  table.add("nerith_verify_doi", verify_doi_or_title, {"doiOrTitle"});

  // The argument names stand in the order of the C++ parameters that follow the state: title, doi,
  // arxiv_id, max_chars, query. Changing one order without the other would put values in the wrong
  // parameters.
  table.add("nerith_fetch_paper_fulltext", nerith_fetch_paper_fulltext,
            {"title", "doi", "arxivId", "maxChars", "query"});
  table.add("nerith_resolve_fulltext", resolve_open_access_pdf,
            {"doi", "arxivId", "sourceUrl", "pdfUrl", "pdfCandidates"});

  table.add("nerith_presentation_source", nerith_presentation_source, {"item", "doi"});
  table.add("nerith_extract_paper_figures", nerith_extract_paper_figures, {"items"});
  table.add("nerith_presentation_image", nerith_presentation_image, {"url"}).on_task_failure("SVG 光栅化任务异常: ");
}

}  // namespace

// `shut_down` reads the state that `manage` creates, so `manage` must have run before. It only
// requests the stop and does not wait here for running commands.
const Feature feature{.manage = [](App& app) { app.manage<LiteratureState>(); },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { app.state<LiteratureState>().closing.request_stop(); }};

}  // namespace orvanta::literature
