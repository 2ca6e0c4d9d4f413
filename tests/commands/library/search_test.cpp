/*
 * Covers the path from page text to search hits: cutting text into words, splitting pages into
 * chunks, storing vectors, and ranking. Papers are indexed through the library commands and then
 * searched by keyword, by vector or by both. When the keyword index has no answer, the search
 * falls back to substrings and finally to opening chunks. The tests also pin down what stays in
 * the tables when indexing is refused or fails midway.
 */
#include "commands/library/search/query_terms.h"
#include "commands/library/store/vectors.h"
#include "commands/library/store/words.h"
#include "library_fixture.h"

namespace orvanta::library {
namespace {

class Search : public LibraryTest {
 protected:
  TextList snippets(const std::string& query, Args options = {}) { return texts_at(search(query, options), "snippet"); }
};

TEST(Words, CutsChineseByDictionaryAndOtherTextAtWordClasses) {
  EXPECT_EQ(fts_tokenize(" \n\u3000"), "");
  // A combining accent stays with its letter, and "4o" stays whole because letters and digits do
  // not split, while punctuation becomes a word of its own.
  EXPECT_EQ(fts_tokenize("Schrödinger's re\u0301sume\u0301, GPT-4o"), "Schrödinger ' s re\u0301sume\u0301 , GPT - 4o");
  EXPECT_EQ(fts_tokenize("我们用BERT研究神经网络。他来到了杭研大厦"),
            "我们 用 BERT 研究 神经网络 。 他 来到 了 杭研 大厦");
}

TEST(Words, QueryTerms) {
  // Repeats are dropped regardless of case, keeping the first spelling. The control character
  // vanishes without splitting "cut", and "--" yields no term.
  EXPECT_THAT(query_terms("Graph,GRAPH;graph\tnet\nwork c\x01ut -- 图，谱"),
              ElementsAre("Graph", "net", "work", "cut", "图", "谱"));
  // Of 17 letters the last kept is "p", the 16th, so a query has at most 16 terms.
  EXPECT_EQ(query_terms("a b c d e f g h i j k l m n o p q").back(), "p");
  // The query is cut to 512 characters before blanks are dropped: 510 spaces leave room for "ab"
  // only.
  EXPECT_THAT(query_terms(std::string(510, ' ') + "abc"), ElementsAre("ab"));
}

// Each list adds 1 / (60 + rank). By vector the order is b's two chunks, then a's two, so "apple
// apple apple" is first by keyword and third by vector: 1/61 + 1/63. Chunks of b have no keyword
// rank and get one term.
TEST_F(Search, FusesKeywordAndVectorRanksExactly) {
  add_indexed_paper("a", {"apple apple apple", "apple among many other words here"}, "[[0, 1], [-1, 0.5]]"_json);
  add_indexed_paper("b", {"nearest", "second nearest"}, "[[1, 0], [1, 1]]"_json);
  using Scored = std::vector<std::pair<std::string, double>>;
  const auto scored = [&](const Json& paper_ids) {
    Scored found;
    const Json hits = search("apple", {{"queryEmbedding", "[1, 0.1]"_json}, {"paperIds", paper_ids}});
    for (const Json& hit : hits.items()) found.emplace_back(hit["snippet"].text(), hit["score"].get<double>());
    return found;
  };

  const Scored whole = {{"apple apple apple", 1.0 / 61 + 1.0 / 63},
                        {"apple among many other words here", 1.0 / 62 + 1.0 / 64},
                        {"nearest", 1.0 / 61},
                        {"second nearest", 1.0 / 62}};
  EXPECT_EQ(scored(nullptr), whole);
  EXPECT_EQ(scored(R"(["b", " a ", "b", "unknown"])"_json), whole);
  // Ranks are counted within the chosen papers, so a's chunks move up to vector ranks 1 and 2.
  EXPECT_EQ(scored(R"(["a"])"_json),
            (Scored{{"apple apple apple", 2.0 / 61}, {"apple among many other words here", 2.0 / 62}}));
  // A filter with only blank ids finds nothing; it does not turn into a search of the whole
  // library.
  EXPECT_THAT(scored(R"([" "])"_json), IsEmpty());

  // A wrong dimension, a value beyond the range of float, or an empty vector is ignored, leaving
  // the plain keyword result.
  for (const Json& unusable : {"[1, 0, 0]"_json, "[1e39, 0]"_json, "[]"_json}) {
    EXPECT_EQ(search("apple", {{"queryEmbedding", unusable}}), search("apple")) << unusable;
  }
}

TEST_F(Search, FindsAChineseWordThroughTheKeywordIndex) {
  upsert(R"({"id": "p", "title": "综述", "authors": ["张三"], "year": 2020, "doi": "10.1/a"})"_json);
  app.call("library_index_paper_pages", index_args("p", {"天气很好", "本文提出一种卷积神经网络模型", "实验", "结论"}));

  // The words are apart in the text, so no substring could have matched.
  const Json hits = search("神经网络本文");
  ASSERT_EQ(hits.items().size(), 1);
  expect_members(hits[0], R"({"paper_id": "p", "paper_title": "综述", "authors": ["张三"], "year": 2020,
                              "doi": "10.1/a", "page_num": 2})"_json);
  const auto bm25 =
      library().reader()->query_first<double>("SELECT bm25(paper_chunks_fts) FROM paper_chunks_fts('神经网络 本文')");
  // SQLite's bm25 is more negative for better matches, so the score is its negation.
  EXPECT_EQ(hits[0]["score"].get<double>(), -bm25.value());
}

TEST_F(Search, FallsBackToSubstringsAndThenToOpeningChunks) {
  add_indexed_paper("a", {"Transformers", "pretransformed encoders", "form", "x50%_y", "x50abcy"});
  add_indexed_paper("b", {"opening of b"});

  const Json hits = search("FORM coder");
  EXPECT_THAT(texts_at(hits, "snippet"), ElementsAre("form", "pretransformed encoders", "Transformers"));
  // Both "form" and "coder" occur inside "pretransformed encoders", giving 2.0.
  EXPECT_EQ(hits[1]["score"], 2.0);
  // % and _ are matched literally. As LIKE wildcards they would also let x50abcy through.
  EXPECT_THAT(snippets("0%_"), ElementsAre("x50%_y"));
  // Quotes, NEAR and * are not run as index query syntax, and a topK of 0 still returns one hit.
  EXPECT_THAT(snippets("\"form\" NEAR(*", {{"topK", 0}}), ElementsAre("form"));

  // Without a match, the first chunk of each paper is returned.
  EXPECT_THAT(snippets("zzz", {{"topK", 2}}), ElementsAre("Transformers", "opening of b"));
  expect_members(search("form", {{"paperIds", TextList{"b"}}})[0], R"({"snippet": "opening of b", "score": 0.1})"_json);
}

TEST_F(Search, LimitsHitsAndCountsLookalikesOnAPageOnce) {
  add_indexed_paper("many", TextList(60, "word"));
  EXPECT_EQ(snippets("word").size(), 10);
  EXPECT_EQ(snippets("word", {{"topK", 500}}).size(), 50);
  add_indexed_paper("repetitive", {join(TextList(400, "echo"), " ")});
  // 400 words and 399 spaces make 1999 characters, cut at 0, 680 and 1360. These chunks look alike
  // on one page, so they count as one hit, while the 60 pages above count separately.
  EXPECT_EQ(count("paper_chunks WHERE paper_id = 'repetitive'"), 3);
  EXPECT_EQ(snippets("echo").size(), 1);
}

TEST_F(Search, CutsPagesIntoOverlappingChunks) {
  const auto run = [](size_t length) { return join(TextList(length, "é"), ""); };
  const Json paper = add_indexed_paper("p", {run(800), " \n", run(801), run(2000), "  a\r b \r\n\n c"});
  expect_members(paper, R"({"page_count": 5, "is_indexed": true})"_json);
  // Chunks hold 800 characters and start 680 apart, so 801 characters give 800 and 121. The blank
  // page makes no chunk but counts as a page, and page 5 shrinks to "a b c".
  EXPECT_THAT(library().reader()->query<std::string>(
                  "SELECT page_num || '.' || chunk_index || ':' || length(content) FROM paper_chunks ORDER BY id"),
              ElementsAre("1.0:800", "3.0:800", "3.1:121", "4.0:800", "4.1:800", "4.2:640", "5.0:5"));

  expect_members(app.call("library_index_paper_pages", index_args("p", {" "})),
                 R"({"page_count": 1, "is_indexed": false})"_json);
  EXPECT_EQ(count("paper_chunks"), 0);
}

TEST_F(Search, RefusesBadEmbeddingsBeforeChangingAnything) {
  add_indexed_paper("p", {"kept"}, "[[1, 0]]"_json);
  const std::vector<double> too_long(kMaxVectorDimension + 1, 0.5);
  const std::pair<Json, std::string> cases[] = {
      {"[[1]]"_json, "分块向量数量 (1) 与文本分块数量 (2) 不匹配"},
      {"[[], []]"_json, "分块向量维度不能为 0"},
      {"[[1, 2], [1]]"_json, "分块 1 向量维度 (1) 与首分块 (2) 不一致"},
      {"[[1], [1e39]]"_json, "分块 1 包含非有限浮点向量值"},
      {Json::array({too_long, too_long}), "无效的向量维度: 8193"},
  };
  for (const auto& [embeddings, message] : cases) {
    EXPECT_EQ(app.error("library_index_paper_pages", index_args("p", {"one", "two"}, embeddings)), message);
  }
  EXPECT_EQ(app.error("library_index_paper_pages", index_args("x", {"one"})), "找不到文献记录: x");
  // The old text and vector still answer, so each refusal came before the previous index was
  // removed.
  EXPECT_THAT(snippets("", {{"queryEmbedding", "[1, 0]"_json}}), ElementsAre("kept"));
  EXPECT_EQ(count("paper_chunk_vecs"), 1);
}

TEST_F(Search, TheVectorTableFollowsTheLatestDimension) {
  const auto in_table = [&] {
    return library().reader()->query<std::string>("SELECT paper_id FROM paper_chunk_vecs ORDER BY chunk_id");
  };
  EXPECT_FALSE(library_has_chunk_embeddings(library()));
  add_indexed_paper("a", {"text"}, "[[1, 0]]"_json);
  add_indexed_paper("widest", {"text"}, Json::array({std::vector<double>(kMaxVectorDimension, 0.5)}));
  // The vector table holds one dimension at a time. Going back to two dimensions below brings "a"
  // back from the stored embeddings and leaves "widest" out.
  EXPECT_THAT(in_table(), ElementsAre("widest"));
  add_indexed_paper("b", {"text"}, "[[0, 1]]"_json);
  EXPECT_THAT(in_table(), ElementsAre("a", "b"));
  EXPECT_TRUE(library_has_chunk_embeddings(library()));

  // A rebuild that fails half way leaves the old table, and the new paper's text.
  run_sql("UPDATE paper_chunk_embeddings SET dim = 3 WHERE paper_id = 'widest'");
  add_paper("c");
  EXPECT_THAT(app.error("library_index_paper_pages", index_args("c", {"late"}, "[[1, 2, 3]]"_json)),
              HasSubstr("Dimension mismatch"));
  EXPECT_THAT(in_table(), ElementsAre("a", "b"));
  EXPECT_EQ(search("", {{"queryEmbedding", "[0, 1]"_json}})[0]["paper_id"], "b");
  EXPECT_THAT(snippets("late"), ElementsAre("late"));

  app.call("library_index_paper_pages", index_args("a", {"without vectors"}));
  EXPECT_THAT(in_table(), ElementsAre("b"));
}

}  // namespace
}  // namespace orvanta::library
