// The in-place save: a document opened and saved unchanged comes back entry for entry as it was stored, and an edit
// of one paragraph changes that paragraph and nothing else.
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/zip.h"
#include "commands/docx/export/block_keys.h"
#include "commands/docx/ooxml/source_spans.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

/// An entry as the central directory records it: what `unzip -v` compares.
struct StoredEntry {
  std::string name;
  uint32_t crc;
  uint64_t compressed;
  uint16_t method;
  // The compressed size is part of the comparison, so an entry that was packed again with another
  // result shows up even when its content, and so its CRC, is the same.
  bool operator==(const StoredEntry&) const = default;
  // GoogleTest finds this function by argument-dependent lookup and uses it to print entries when
  // a comparison fails.
  friend void PrintTo(const StoredEntry& entry, std::ostream* out) {
    *out << entry.name << " crc " << entry.crc << " size " << entry.compressed << " method " << entry.method;
  }
};

// Reads a little-endian number of at most four bytes; the bytes 2e 00 give 46. The cast to uint8_t
// comes first because a plain char may be signed, and a byte from 0x80 up would then fill the
// higher bits with ones. The caller must keep at + width inside the data.
uint32_t le(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

std::vector<StoredEntry> central_directory(std::string_view zip) {
  // The end record stands last in a ZIP, so the search runs from the back and isn't caught by the
  // same four bytes inside earlier entry data.
  const size_t end = zip.rfind(std::string_view("PK\5\6", 4));
  EXPECT_NE(end, zip.npos);
  std::vector<StoredEntry> entries;
  // The end record holds the directory's offset at byte 16. Each directory record has 46 fixed
  // bytes and starts with its own signature, so the loop stops at the first thing that is not such
  // a record.
  for (size_t at = le(zip, end + 16, 4); at + 46 <= zip.size() && le(zip, at, 4) == 0x02014b50;) {
    const size_t name_length = le(zip, at + 28, 2);
    entries.push_back({std::string(zip.substr(at + 46, name_length)), le(zip, at + 16, 4), le(zip, at + 20, 4),
                       static_cast<uint16_t>(le(zip, at + 10, 2))});
    // The name, the extra field and the comment follow the fixed part. With the name
    // word/document.xml and nothing else, the step is 46 + 17 = 63 bytes.
    at += 46 + name_length + le(zip, at + 30, 2) + le(zip, at + 32, 2);
  }
  return entries;
}

std::string entry_text(std::string_view package, const std::string& name) {
  // The lookup result is used without a check, so the entry must exist. The content arrives in
  // pieces and is joined here.
  const ZipReader archive(package);
  std::string text;
  archive.read(*archive.find(name), [&](std::string_view piece) { text += piece; });
  return text;
}

// The original package goes along with the edited document, because the in-place save needs the
// stored bytes to copy from. The result is the saved package, already decoded from base64.
std::string save(TestApp& app, const Json& doc, std::string_view original) {
  const Json reply = app.call("docx_export_ooxml", {{"doc", doc}, {"originalDocxBase64", base64_encode(original)}});
  EXPECT_EQ(reply["ok"], true);
  return base64_decode(reply["docx_base64"].text());
}

std::vector<std::string> body_blocks(const std::string& document) {
  // The spans are byte offsets into this very string, with end exclusive, so a block can be
  // compared byte for byte instead of by its meaning.
  const auto spans = docx::find_document_spans(document);
  std::vector<std::string> blocks;
  for (const auto& span : spans.body_children) blocks.push_back(document.substr(span.begin, span.end - span.begin));
  return blocks;
}

/// The declaration, the root's start tag and whatever stands before the first body block.
std::string before_body(const std::string& document) {
  // The first child's start is taken without a check, so the body must hold at least one block.
  return document.substr(0, docx::find_document_spans(document).body_children.front().begin);
}

/// The first text of the first block with a word in it, with that word changed; nothing when there is none.
bool edit_one_word(Json& node) {
  if (node["type"].text() == "text") {
    std::string text = node["text"].text();
    // Only lowercase ASCII letters count, so a text of digits or Chinese is passed over. "Energy"
    // becomes "EZqnergy", since the first match is the 'n'.
    const size_t at = text.find_first_of("abcdefghijklmnopqrstuvwxyz");
    if (at == text.npos) return false;
    text.insert(at, "Zq");
    node.set("text", text);
    return true;
  }
  if (!node["content"].is_array()) return false;
  for (Json& child : node.slot("content").mutable_items()) {
    // The first success ends the whole search, which is what limits the edit to a single text node
    // and so to one paragraph.
    if (edit_one_word(child)) return true;
  }
  return false;
}

std::vector<std::string> packages_under_test() {
  std::vector<std::string> names;
  for (const EmbeddedFile& file : docx_fixtures()) {
    if (file.path.ends_with(".docx")) names.push_back(std::string(file.path));
  }
  return names;
}

TEST(PatchSave, AnUnchangedDocumentComesBackEntryForEntry) {
  TestApp app;
  for (const std::string& name : packages_under_test()) {
    const std::string original = fixture(name);
    const Json imported = call_with_package(app, "docx_import_ooxml", original);
    const std::string saved = save(app, imported["doc"], original);
    // The vectors are compared in order, so an entry that moved to another place fails as well.
    EXPECT_EQ(central_directory(saved), central_directory(original)) << name;
    for (const StoredEntry& entry : central_directory(original)) {
      // A name that ends in a slash is a folder and has no content to read.
      if (!entry.name.ends_with('/')) {
        EXPECT_EQ(entry_text(saved, entry.name), entry_text(original, entry.name));
      }
    }
  }
}

TEST(PatchSave, OneEditedWordChangesOnlyItsParagraph) {
  TestApp app;
  size_t edited_files = 0;
  for (const std::string& name : packages_under_test()) {
    const std::string original = fixture(name);
    Json doc = call_with_package(app, "docx_import_ooxml", original)["doc"];
    // A file without a fitting word can't take part; the count below keeps such skips from
    // emptying the test.
    if (!edit_one_word(doc)) continue;
    ++edited_files;
    const std::string saved = save(app, doc, original);
    const auto before = central_directory(original), after = central_directory(saved);
    // Fatal, because the loop below reads both lists with the same index.
    ASSERT_EQ(before.size(), after.size()) << name;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i].name != "word/document.xml") {
        EXPECT_EQ(after[i], before[i]) << name << " " << before[i].name;
      }
    }
    const std::string old_document = entry_text(original, "word/document.xml");
    const std::string new_document = entry_text(saved, "word/document.xml");
    EXPECT_EQ(before_body(new_document), before_body(old_document)) << name << ": the root keeps its bytes";
    const auto old_blocks = body_blocks(old_document), new_blocks = body_blocks(new_document);
    ASSERT_EQ(old_blocks.size(), new_blocks.size()) << name;
    size_t changed = 0;
    // Each comparison gives 0 or 1, so the sum is the number of blocks that differ.
    for (size_t i = 0; i < old_blocks.size(); ++i) changed += old_blocks[i] != new_blocks[i];
    EXPECT_EQ(changed, 1u) << name;
    const Json reread = call_with_package(app, "docx_import_ooxml", saved)["doc"];
    // The block check proves the rest is untouched; this one proves that the edit itself arrived,
    // and that the changed paragraph lost nothing the import can see.
    EXPECT_EQ(reread, doc) << name;
  }
  EXPECT_GE(edited_files, 18u) << "most files have a word to change";
}

// Replaces only the first occurrence and returns at once. The word must lie within a single text
// node: one that is split over two runs is not found.
bool replace_word(Json& node, std::string_view word, std::string_view by) {
  if (node["type"].text() == "text") {
    std::string text = node["text"].text();
    const size_t at = text.find(word);
    if (at == text.npos) return false;
    node.set("text", text.replace(at, word.size(), by));
    return true;
  }
  if (!node["content"].is_array()) return false;
  for (Json& child : node.slot("content").mutable_items()) {
    if (replace_word(child, word, by)) return true;
  }
  return false;
}

// Gives one piece for each plain <w:r> start tag, reaching up to the next end of run properties.
// The search text includes the closing bracket, so <w:rPr> doesn't match.
std::vector<std::string> run_properties(std::string_view block) {
  std::vector<std::string> found;
  for (size_t at = block.find("<w:r>"); at != block.npos; at = block.find("<w:r>", at + 1)) {
    const size_t end = block.find("</w:rPr>", at);
    found.emplace_back(block.substr(at, end - at));
  }
  return found;
}

// The views point at string literals, which live as long as the program, so the struct owns none
// of its text.
struct SampleEdit {
  std::string_view word, by;
  /// What the edited paragraph still holds, besides its new text.
  std::vector<std::string_view> kept;
};

// A document with a header, a footnote, a section break, a field, a chart, a comment and tracked changes by two
// authors, as LibreOffice writes it. Each edit changes one word of one paragraph and nothing else.
TEST(PatchSave, AFixedWordInTheLibreOfficeSampleKeepsEverythingElse) {
  // The strings to keep are raw XML and prove more than the presence of an element. In the second
  // edit, the long one shows that the text run is still followed directly by the run with the
  // footnote reference.
  const SampleEdit kEdits[] = {
      {"second", "third", {R"(<w:vertAlign w:val="superscript"/>)", R"(<w:b/>)"}},
      {"footnote",
       "note",
       {R"(, with a note</w:t></w:r><w:r><w:rPr><w:rStyle w:val="FootnoteAnchor"/></w:rPr><w:footnoteReference)",
        "<w:commentReference", R"(<w:fldChar w:fldCharType="begin")", " PAGE "}},
      {"closing", "final", {}},
  };
  TestApp app;
  const std::string original = fixture("fixtures/patch-sample.docx");
  for (const SampleEdit& edit : kEdits) {
    // Imported afresh for each edit; otherwise the second save would hold the first edit too, and
    // two blocks would differ.
    Json doc = call_with_package(app, "docx_import_ooxml", original)["doc"];
    // Fatal, since a word that isn't found would leave the document unchanged and the checks below
    // would compare nothing of use.
    ASSERT_TRUE(replace_word(doc, edit.word, edit.by)) << edit.word;
    const std::string saved = save(app, doc, original);

    const auto before = central_directory(original), after = central_directory(saved);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i].name != "word/document.xml") {
        EXPECT_EQ(after[i], before[i]) << edit.word;
      }
    }
    const auto old_blocks = body_blocks(entry_text(original, "word/document.xml"));
    const auto new_blocks = body_blocks(entry_text(saved, "word/document.xml"));
    ASSERT_EQ(old_blocks.size(), new_blocks.size());
    size_t changed = 0;
    for (size_t i = 0; i < old_blocks.size(); ++i) {
      if (old_blocks[i] == new_blocks[i]) continue;
      ++changed;
      // Makes sure that the block that changed is the one that held the word, and not some other
      // block.
      EXPECT_THAT(old_blocks[i], testing::HasSubstr(std::string(edit.word)));
      // As many runs as before means that the edit neither split a run nor merged two of them.
      EXPECT_EQ(run_properties(new_blocks[i]).size(), run_properties(old_blocks[i]).size()) << edit.word;
      for (std::string_view kept : edit.kept) EXPECT_THAT(new_blocks[i], testing::HasSubstr(std::string(kept)));
    }
    EXPECT_EQ(changed, 1u) << edit.word;
    EXPECT_EQ(call_with_package(app, "docx_import_ooxml", saved)["doc"], doc) << edit.word;
  }
}

std::vector<std::string> entry_names(std::string_view package) {
  std::vector<std::string> names;
  for (const StoredEntry& entry : central_directory(package)) names.push_back(entry.name);
  return names;
}

TEST(PatchSave, NewTrackedTextLinksAndPicturesBringTheirParts) {
  TestApp app;
  const std::string original = fixture("save-corpus/python-docx-set-no-settings-part.docx");
  Json doc = call_with_package(app, "docx_import_ooxml", original)["doc"];
  // A mark on a text node is what makes it a tracked insertion; the author must come back after
  // the round trip.
  const Json inserted = Json::object(
      {{"type", "trackInsert"}, {"attrs", Json::object({{"author", "Ann"}, {"date", "2026-01-02T03:04:05Z"}})}});
  const Json link = Json::object({{"type", "link"}, {"attrs", Json::object({{"href", "https://example.org/"}})}});
  const Json picture = Json::object(
      {{"type", "image"},
       {"attrs",
        Json::object({{"src", "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"},
                      {"alt", "dot"}})}});
  // Appended at the end of the body, so after the save it is again the last block, which is where
  // the checks below look for it.
  doc.slot("content").push_back(Json::object(
      {{"type", "paragraph"},
       {"content",
        Json::array({Json::object({{"type", "text"}, {"text", "Added later."}, {"marks", Json::array({inserted})}}),
                     Json::object({{"type", "text"}, {"text", " See here"}, {"marks", Json::array({link})}}),
                     picture})}}));
  const std::string saved = save(app, doc, original);

  std::vector<std::string> expected = entry_names(original);
  // The new parts stand after all the old ones, whose order is kept. That settings.xml is among
  // them shows that the original had none.
  expected.insert(expected.end(), {"word/settings.xml", "word/media/image1.gif"});
  EXPECT_EQ(entry_names(saved), expected);
  EXPECT_THAT(entry_text(saved, "word/settings.xml"), testing::HasSubstr("<w:trackRevisions/>"));
  const std::string relationships = entry_text(saved, "word/_rels/document.xml.rels");
  // Targets inside the package are relative to the word folder, so they lack the word/ that the
  // entry names have; the link keeps its full address.
  for (const char* target : {"settings.xml", "https://example.org/", "media/image1.gif"}) {
    EXPECT_THAT(relationships, testing::HasSubstr(fmt::format("Target=\"{}\"", target)));
  }
  const std::string types = entry_text(saved, "[Content_Types].xml");
  EXPECT_THAT(types, testing::HasSubstr(R"(PartName="/word/settings.xml")"));
  // The two new parts are declared in different ways: the settings by their part name, the picture
  // by its file extension.
  EXPECT_THAT(types, testing::HasSubstr(R"(Extension="gif")"));
  const Json back = call_with_package(app, "docx_import_ooxml", saved)["doc"];
  const Json& last = back["content"][back["content"].items().size() - 1];
  EXPECT_EQ(last["content"][0]["marks"][0]["attrs"]["author"], "Ann");
  EXPECT_EQ(last["content"][1]["marks"][0]["attrs"]["href"], "https://example.org/");
  EXPECT_EQ(last["content"][2]["type"], "image");
}

// Searches depth first and returns a pointer into the given tree, not a copy, so the caller can
// edit the picture in place. The pointer holds only as long as the tree around it isn't rebuilt.
Json* first_picture(Json& node) {
  if (node["type"].text() == "image") return &node;
  if (!node["content"].is_array()) return nullptr;
  for (Json& child : node.slot("content").mutable_items()) {
    if (Json* found = first_picture(child)) return found;
  }
  return nullptr;
}

// A paragraph with a picture cannot be patched in place, so a changed picture must not pair it with its old self:
// the alignment keys pictures by their whole data, and one changed symbol early in it is a new picture.
TEST(PatchSave, APictureChangedEarlyInItsDataIsWrittenAnew) {
  TestApp app;
  const std::string original = fixture("save-corpus/python-docx-shp-inline-shape-access.docx");
  Json doc = call_with_package(app, "docx_import_ooxml", original)["doc"];
  Json* picture = first_picture(doc);
  ASSERT_NE(picture, nullptr);
  std::string source = picture->slot("attrs")["src"].text();
  // The comma ends the header of the data URI, so this position lies well inside the base64
  // symbols.
  const size_t at = source.find(',') + 40;
  ASSERT_LT(at + 400, source.size()) << "the change lies before the sampled end";
  // The new symbol is also valid base64 and the length stays the same, so neither a decoding error
  // nor a different size can give the change away.
  source[at] = source[at] == 'A' ? 'B' : 'A';
  picture->slot("attrs").set("src", source);
  const std::string saved = save(app, doc, original);
  Json back = call_with_package(app, "docx_import_ooxml", saved)["doc"];
  ASSERT_NE(first_picture(back), nullptr);
  // Had the old paragraph been paired and kept, its unchanged picture would come back here instead
  // of the edited data.
  EXPECT_EQ((*first_picture(back))["attrs"]["src"], source);
}

TEST(PatchSave, OnlyAWrittenFormulaDeclaresTheMathPrefixOnTheRoot) {
  TestApp app;
  // The start tag is left open without its bracket, so the test can state exactly what follows the
  // last attribute: either the end of the tag or one more declaration.
  const std::string root = R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  ZipWriter archive;
  archive.add("word/document.xml", root + "><w:body><w:p><w:r><w:t>Energy</w:t></w:r></w:p></w:body></w:document>");
  const std::string original = archive.finish();
  Json doc = call_with_package(app, "docx_import_ooxml", original)["doc"];
  edit_one_word(doc);
  // An ordinary edit must leave the root as it was, so the bracket follows the w declaration
  // directly.
  EXPECT_THAT(entry_text(save(app, doc, original), "word/document.xml"), testing::HasSubstr(root + "><w:body>"));

  // The raw formula uses the prefix m without declaring it, so the saved document would not be
  // well formed in its namespaces unless the root declares it.
  const Json formula = Json::object(
      {{"rawOmml", "<m:oMath><m:r><m:t>E=mc2</m:t></m:r></m:oMath>"}, {"latex", "E=mc^2"}, {"display", false}});
  doc.slot("content").push_back(Json::object(
      {{"type", "paragraph"}, {"content", Json::array({Json::object({{"type", "mathInline"}, {"attrs", formula}})})}}));
  // Saved against the same original again; the document now holds both the changed word and the
  // new paragraph.
  const std::string document = entry_text(save(app, doc, original), "word/document.xml");
  EXPECT_THAT(
      document,
      testing::HasSubstr(root + R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><w:body>)"));
  EXPECT_THAT(document, testing::HasSubstr("<m:oMath>"));
}

}  // namespace
}  // namespace orvanta::test
