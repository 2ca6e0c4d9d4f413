// The judgements on which all sources must agree: whether a paper is retracted, and what kind of publication it is.
#pragma once

#include "commands/paper/paper.h"

namespace orvanta::paper {

bool has_retraction_marker(std::string_view title);
bool has_review_marker(std::string_view title);

/// From the paper's entry type, venue, arXiv id and title.
std::optional<std::string> classify_publication_type(const NerithPaper& paper);

}  // namespace orvanta::paper
