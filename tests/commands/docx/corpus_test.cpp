// Word files from the test suites of other programs that read them (see corpus/README.md): each one imports, and
// the inspection says what it found.
#include <gmock/gmock.h>

#include <set>
#include <span>

#include "commands/docx/import/editor_json.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

// What one file must give from the import and from the paragraph extraction. `listed` and `total`
// come from the second, so they need not match the `paragraph` count in `types`: the row with 8
// review comments has 7 paragraphs imported and 14 in total.
struct CorpusCase {
  std::string_view file;
  // Compared whole and in order, counts in brackets included; an empty list claims that the import
  // reports no loss.
  std::vector<std::string> lost_features;
  /// Every node and mark type of the imported document with its count, in the form of `describe`.
  std::string_view types;
  /// Paragraphs with text, then all of the body's paragraphs.
  size_t listed, total;
};

// The map keeps its keys sorted, so equal counts give equal text whatever the order in the
// document, as in `bulletList:1 doc:1 listItem:2`.
std::string describe(const std::map<std::string, size_t>& types) {
  std::string text;
  for (const auto& [type, count] : types) text += fmt::format("{}{}:{}", text.empty() ? "" : " ", type, count);
  return text;
}

// A new file in the corpus needs a row here, under its name without folder and extension. Marks
// stand among the nodes in one sorted list, as in `bold:3 doc:1 paragraph:1 text:3 underline:1`,
// so a row must be written in that order.
const CorpusCase kCorpus[] = {
    {"mammoth-comments", {"审阅批注 (3 条)"}, "doc:1 paragraph:1 text:2", 1, 1},
    {"mammoth-empty", {}, "doc:1 paragraph:1", 0, 1},
    {"mammoth-endnotes", {"脚注 / 尾注 (2 处)"}, "doc:1 paragraph:1 text:2", 1, 1},
    {"mammoth-external-picture", {}, "doc:1 paragraph:1", 0, 1},
    {"mammoth-footnote-hyperlink", {"脚注 / 尾注 (1 处)"}, "doc:1 paragraph:1", 0, 1},
    {"mammoth-footnotes", {"脚注 / 尾注 (2 处)"}, "doc:1 paragraph:1 text:2", 1, 1},
    {"mammoth-simple-list", {}, "bulletList:1 doc:1 listItem:2 paragraph:2 text:2", 2, 2},
    {"mammoth-strict-format", {}, "doc:1 paragraph:1 text:1", 1, 1},
    {"mammoth-strikethrough", {}, "doc:1 paragraph:1 strike:1 text:3", 1, 1},
    {"mammoth-tables", {}, "doc:1 paragraph:6 table:1 tableCell:2 tableHeader:2 tableRow:2 text:6", 6, 6},
    {"mammoth-text-box", {"矢量图形 / 嵌入对象 (3 处)"}, "doc:1 paragraph:1", 0, 1},
    {"mammoth-tiny-picture-target-base-relative", {}, "doc:1 image:1 paragraph:1", 0, 1},
    {"mammoth-tiny-picture", {}, "doc:1 image:1 paragraph:1", 0, 1},
    {"mammoth-underline", {}, "bold:3 doc:1 paragraph:1 text:3 underline:1", 1, 1},
    {"mammoth-utf8-bom", {}, "doc:1 paragraph:1 text:1", 1, 1},
    {"python-docx-blk-paras-and-tables",
     {"页眉 / 页脚 (2 处)"},
     "doc:1 paragraph:9 table:3 tableCell:2 tableHeader:4 tableRow:4 text:4",
     6,
     12},
    {"python-docx-comments-rich-para", {"审阅批注 (8 条)"}, "doc:1 paragraph:7 text:8", 7, 14},
    {"python-docx-having-images", {"页眉 / 页脚 (1 处)"}, "doc:1 image:5 paragraph:5", 0, 5},
    {"python-docx-hdr-header-footer", {"页眉 / 页脚 (6 处)"}, "doc:1 paragraph:2 text:2", 2, 3},
    {"python-docx-num-having-numbering-part", {}, "doc:1 listItem:1 orderedList:1 paragraph:1 text:1", 1, 1},
    {"python-docx-par-hyperlinks", {}, "doc:1 link:5 paragraph:3 text:13", 3, 3},
    {"python-docx-par-rendered-page-breaks", {}, "doc:1 link:1 paragraph:4 text:5", 4, 4},
    {"python-docx-sct-first-page-hdrftr", {"页眉 / 页脚 (2 处)"}, "doc:1 pageBreak:4 paragraph:5 text:5", 5, 10},
    {"python-docx-sty-having-no-styles-part", {}, "doc:1 paragraph:1", 0, 1},
    {"python-docx-tbl-2x2-table", {}, "doc:1 paragraph:4 table:1 tableCell:2 tableHeader:2 tableRow:2", 0, 5},
    {"python-docx-tbl-cell-props",
     {"合并单元格 (4 处)"},
     "doc:1 paragraph:14 table:1 tableCell:10 tableHeader:4 tableRow:5 text:14",
     14,
     15},
    {"python-docx-tbl-having-tables", {}, "doc:1 paragraph:21 table:3 tableCell:12 tableHeader:9 tableRow:7", 0, 24},
};

TEST(Corpus, EachFileImportsAndIsInspected) {
  TestApp app;
  size_t files = 0;
  for (const EmbeddedFile& file : docx_fixtures())
    files += file.path.starts_with("corpus/") && file.path.ends_with(".docx");
  // The loop below runs over the rows, so a file without one would otherwise go unseen.
  EXPECT_EQ(files, std::size(kCorpus)) << "every file of the corpus has a row";
  for (const CorpusCase& item : kCorpus) {
    const std::string package = fixture(fmt::format("corpus/{}.docx", item.file));
    const Json imported = call_with_package(app, "docx_import_ooxml", package);
    EXPECT_EQ(imported["inspection"]["lost_features"].get<std::vector<std::string>>(), item.lost_features) << item.file;
    EXPECT_EQ(describe(types_in(imported["doc"])), item.types) << item.file;
    // A second command reads the same bytes afresh; the import's result does not feed it.
    const Json paragraphs = call_with_package(app, "docx_extract_paragraphs", package);
    EXPECT_EQ(paragraphs["paragraphs"].items().size(), item.listed) << item.file;
    EXPECT_EQ(paragraphs["total_paragraphs"], item.total) << item.file;
  }
}

// Goes through all embedded `.docx` files, not the corpus alone, and checks one way: a kind the
// import makes must be listed, while a listed kind that no file makes is no failure.
TEST(Corpus, EveryKindTheImportMakesIsWrittenDown) {
  TestApp app;
  std::set<std::string> made;
  for (const EmbeddedFile& file : docx_fixtures()) {
    if (!file.path.ends_with(".docx")) continue;
    for (const auto& [type, count] : types_in(call_with_package(app, "docx_import_ooxml", file.content)["doc"])) {
      made.insert(type);
    }
  }
  // The root's type is put in by hand, beside the three lists added below.
  std::set<std::string> listed = {"doc"};
  using Kinds = std::span<const std::string_view>;
  // Spans give the three arrays one type whatever their lengths, so one loop can take them.
  for (const Kinds kinds :
       {Kinds(docx::editor::kBlockTypes), Kinds(docx::editor::kInlineTypes), Kinds(docx::editor::kMarkTypes)}) {
    listed.insert(kinds.begin(), kinds.end());
  }
  for (const std::string& type : made) EXPECT_TRUE(listed.contains(type)) << type;
  // Guards the check above, which would also pass if little or nothing were made.
  EXPECT_GE(made.size(), 20u) << "the files exercise most kinds";
}

}  // namespace
}  // namespace orvanta::test
