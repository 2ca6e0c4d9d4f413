// Cuts text into words, the same way for the keyword index and for queries against it. Runs of Han characters go to a
// dictionary, which is large and so is loaded only when the first such run appears.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::library {

/// Every character but white space is in exactly one word; a punctuation mark or symbol is a word by itself.
std::vector<std::string> cut_words(std::string_view text);

/// The words with one space between them.
std::string fts_tokenize(std::string_view text);

}  // namespace orvanta::library
