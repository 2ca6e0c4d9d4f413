// The core on an empty library, with a second view of its database for what the commands do not show.
#pragma once

#include <gmock/gmock.h>

#include "base/text.h"
#include "commands/library/store/papers.h"
#include "support/test_app.h"

namespace orvanta::library {

using test::Args;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// The text under `key` in each record of a list.
inline TextList texts_at(const Json& records, std::string_view key) {
  TextList texts;
  for (const Json& record : records.items()) texts.push_back(record[key].text());
  return texts;
}

/// Compares the members that `expected` names.
inline void expect_members(const Json& actual, const Json& expected) {
  for (const auto& [key, value] : expected.members()) EXPECT_EQ(actual[key], value) << key << " of " << actual;
}

class LibraryTest : public testing::Test {
 protected:
  Json upsert(Json paper) {
    if (!paper.contains("authors")) paper.set("authors", Json::array());
    return app.call("library_upsert_paper", {{"paper", paper}});
  }

  /// A paper with this id and title.
  void add_paper(const std::string& id) { upsert(Json::object({{"id", id}, {"title", id}})); }

  static Args index_args(const std::string& id, const TextList& page_texts, const Json& embeddings = {}) {
    Json pages = Json::array();
    for (const std::string& text : page_texts) {
      pages.push_back(Json::object({{"page_num", pages.items().size() + 1}, {"text", text}}));
    }
    return {{"paperId", id}, {"pages", pages}, {"embeddings", embeddings}};
  }

  Json add_indexed_paper(const std::string& id, const TextList& page_texts, const Json& embeddings = {}) {
    add_paper(id);
    return app.call("library_index_paper_pages", index_args(id, page_texts, embeddings));
  }

  Json search(const std::string& query, Args options = {}) {
    options.emplace_back("query", query);
    return app.call("library_search_chunks", options);
  }

  Json papers() { return app.call("library_list_papers"); }
  LibraryState& library() { return app.app().state<LibraryState>(); }
  void run_sql(const std::string& sql) { library().writer().db->run_script(sql); }
  int64_t count(const std::string& rows) {
    return library().reader()->query_first<int64_t>("SELECT COUNT(*) FROM " + rows).value();
  }
  static size_t stored_pdf_count() { return is_dir(library_paths().pdfs) ? list_dir(library_paths().pdfs).size() : 0; }

  test::TestApp app;
};

}  // namespace orvanta::library
