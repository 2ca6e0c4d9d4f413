// The user's edit of one paper. Unlike an upsert it can empty a field, and it never changes the paper's id.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

/// A field's new value; absent leaves it as it is.
template <class T>
using Edit = const std::optional<T>&;

/// Both reference texts are generated anew when a field that enters them has changed.
LibraryPaper library_update_paper_meta(LibraryState& library, const std::string& paper_id, Edit<std::string> title,
                                       Edit<TextList> authors, Edit<int32_t> year, Edit<bool> clear_year,
                                       Edit<std::string> venue, Edit<std::string> doi, Edit<std::string> arxiv_id,
                                       Edit<std::string> abstract_text, Edit<int32_t> citation_count,
                                       Edit<std::string> source_url, Edit<std::string> entry_type,
                                       Edit<std::string> volume, Edit<std::string> issue, Edit<std::string> pages,
                                       Edit<std::string> publisher, Edit<TextList> tags, Edit<std::string> notes);

}  // namespace orvanta::library
