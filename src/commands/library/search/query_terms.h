// Reads what a user or the agent typed as search terms. Nothing in it can act as an operator of the keyword index.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::library {

/// At most 16 different terms from the first 512 characters, as they were spelled.
std::vector<std::string> query_terms(std::string_view query);

/// The FTS5 expression that matches a chunk holding all the words of any one term.
std::string match_expression(const std::vector<std::string>& terms);

}  // namespace orvanta::library
