// arXiv's identifiers and addresses, read strictly. For comparing ids see `normalize_arxiv_id`.
#pragma once

#include "base/url.h"

namespace orvanta::paper {

/// "2401.12345v2" or "hep-th/9901001" from an id, label or address; nothing when the text holds no well-formed id.
std::optional<std::string> canonical_arxiv_id(std::string_view text);

/// The id in one of arXiv's own DOIs, given in normalised form.
std::optional<std::string> arxiv_id_of_doi(const std::optional<std::string>& doi);
std::string arxiv_doi(std::string_view id);

/// `view` is "abs", "pdf" or "html".
std::string arxiv_link(std::string_view view, std::string_view id);
/// The mirror that has HTML versions of older papers too.
std::string ar5iv_link(std::string_view id);

bool is_arxiv_html_address(const Url& url);

/// Without the leading "arXiv:" labels, and otherwise unchecked.
std::string_view without_arxiv_label(std::string_view text);

}  // namespace orvanta::paper
