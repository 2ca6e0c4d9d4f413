// Turns the text of a paper's pages into the chunks that the search finds.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

struct PageTextInput {
  int32_t page_num = 0;
  std::string text;
};
ORVANTA_RECORD(PageTextInput, snake_case, page_num, text)

/// Replaces the paper's chunks. A page, without its blank lines and indentation, is cut into windows of 800 characters
/// that start 680 apart; a caller that sends embeddings cuts the same way and sends one for each chunk, in order.
LibraryPaper library_index_paper_pages(LibraryState& library, const std::string& paper_id,
                                       const std::vector<PageTextInput>& pages,
                                       const std::optional<std::vector<std::vector<double>>>& embeddings);

}  // namespace orvanta::library
