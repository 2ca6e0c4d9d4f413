// Polish as tracked changes: rejecting every change gives the document's text back, accepting gives the new text,
// formatting and links survive, and the reasons become comments.
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/zip.h"
#include "commands/docx/ooxml/paragraph_text.h"
#include "commands/docx/ooxml/xml_tree.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

using docx::XmlElement;

std::string part_of(std::string_view package, const std::string& name) {
  // Reads an entry that must exist, as the lookup result is used without a check.
  const ZipReader archive(package);
  std::string text;
  archive.read(*archive.find(name), [&](std::string_view piece) { text += piece; });
  return text;
}

/// Accepting keeps insertions and drops deletions; rejecting does the opposite, deleted text coming back as text.
void resolve(XmlElement& element, bool accept) {
  // The child list is built anew instead of edited in place, since an unwrapped element can put
  // several nodes where one stood.
  std::vector<docx::XmlNode> children;
  for (docx::XmlNode& node : element.children) {
    XmlElement* child = node.element();
    if (!child) {
      children.push_back(std::move(node));
      continue;
    }
    // Goes down before this child is judged, so markers nested in it are already settled when its
    // children move up a level.
    resolve(*child, accept);
    const std::string_view local = docx::xml_local_name(child->name);
    if (local == "delText") child->name = "w:t";
    // Skipping the push drops the element with everything inside it.
    if ((local == "ins" && !accept) || (local == "del" && accept)) continue;
    if (local == "ins" || local == "del") {
      // The wrapper goes and its content stays: <w:ins> around a run leaves just the run, in the
      // same place.
      for (docx::XmlNode& inner : child->children) children.push_back(std::move(inner));
      continue;
    }
    children.push_back(std::move(node));
  }
  element.children = std::move(children);
}

// Gives the text of each body paragraph after all tracked changes are accepted or rejected. The
// changes are resolved first and the paragraphs collected afterwards, so the paths fit the tree
// they are looked up in. The tests use pIndex as the position in this list.
std::vector<std::string> texts_after(std::string_view package, bool accept) {
  docx::XmlDocument document = docx::parse_xml_document(part_of(package, "word/document.xml"));
  resolve(document.root, accept);
  const XmlElement& body = *docx::xml_find_child(document.root, "body");
  std::vector<std::string> texts;
  for (const auto& locator : docx::collect_body_paragraphs(body)) {
    texts.push_back(docx::paragraph_plain_text(*docx::element_at(body, locator.path)));
  }
  return texts;
}

// Without a kind the token is unchanged text; "removed" and "added" set a flag of that name.
Json token(std::string_view value, std::string_view kind = "") {
  if (kind.empty()) return Json::object({{"value", value}});
  return Json::object({{"value", value}, {std::string(kind), true}});
}

/// The text under each link target, in document order.
std::map<std::string, std::string> linked_texts(const Json& node) {
  std::map<std::string, std::string> texts;
  for (const Json& mark : node["marks"].items()) {
    // The text is added to what the target already has, so a link split into several runs gives
    // the same result as an unsplit one.
    if (mark["type"].text() == "link") texts[mark["attrs"]["href"].text()] += node["text"].text();
  }
  for (const Json& child : node["content"].items()) {
    for (const auto& [href, text] : linked_texts(child)) texts[href] += text;
  }
  return texts;
}

Json polish(TestApp& app, std::string_view package, Json revisions) {
  return app.call("docx_apply_polish", {{"docxBase64", base64_encode(package)},
                                        {"mode", "track_changes"},
                                        {"author", "Editor"},
                                        {"revisions", std::move(revisions)}});
}

TEST(Polish, RejectingGivesTheOriginalAndAcceptingTheRevision) {
  TestApp app;
  const std::string original = fixture("fixtures/patch-sample.docx");
  const Json paragraphs = call_with_package(app, "docx_extract_paragraphs", original)["paragraphs"];
  // The paragraphs are found by how their text begins, not by fixed numbers; -1 stands for not
  // found.
  int64_t measured = -1, revised_by_two = -1;
  std::string measured_text, two_text;
  for (const Json& paragraph : paragraphs.items()) {
    if (paragraph["text"].text().starts_with("The measured")) {
      measured = *paragraph["pIndex"].as_int();
      measured_text = paragraph["text"].text();
    }
    if (paragraph["text"].text().starts_with("Revised by two")) {
      revised_by_two = *paragraph["pIndex"].as_int();
      two_text = paragraph["text"].text();
    }
  }
  ASSERT_GE(measured, 0);
  // Unchanged and removed tokens together spell the original, unchanged and added ones the revised
  // text. Here "second" gives way to "final" and the rest stays. The second revision has no tokens
  // and aims at a paragraph that is already revised.
  const Json reply = polish(
      app, original,
      Json::array({Json::object({{"pIndex", measured},
                                 {"original", measured_text},
                                 {"revised", "The measured yield rose to 103 units in the final trial."},
                                 {"reason", "更准确的措辞"},
                                 {"diffTokens", Json::array({token("The measured yield rose to 103 units in the "),
                                                             token("second", "removed"), token("final", "added"),
                                                             token(" trial.")})}}),
                   Json::object({{"pIndex", revised_by_two}, {"original", two_text}, {"revised", "Rewritten."}})}));
  // One of two: a paragraph that holds other revisions is skipped, since rejecting could no longer
  // bring its text back. The message counts paragraphs from one, hence the + 1.
  EXPECT_EQ(reply["applied_count"], 1);
  EXPECT_THAT(
      reply["skipped_reasons"].get<std::vector<std::string>>(),
      testing::ElementsAre(fmt::format("段落 #{} 已含其他修订，已跳过以免拒绝修订时无法还原", revised_by_two + 1)));
  const std::string package = base64_decode(reply["docx_base64"].text());

  // The sample has tracked changes of its own, so the baseline is the original with those rejected
  // too, not its text as stored.
  const std::vector<std::string> before = texts_after(original, false);
  EXPECT_EQ(texts_after(package, false), before);
  std::vector<std::string> expected = texts_after(original, true);
  // Accepting may change this one paragraph only; the others must equal the original with its own
  // changes accepted.
  expected[static_cast<size_t>(measured)] = "The measured yield rose to 103 units in the final trial.";
  EXPECT_EQ(texts_after(package, true), expected);

  const std::string document = part_of(package, "word/document.xml");
  // The bold word is still a run of its own, though it lies in the unchanged text before the edit.
  EXPECT_THAT(document, testing::HasSubstr(R"(<w:rPr><w:b/></w:rPr><w:t xml:space="preserve">yield</w:t>)"));
  EXPECT_THAT(document, testing::HasSubstr(R"(<w:vertAlign w:val="superscript"/>)"));
  EXPECT_THAT(document, testing::HasSubstr(R"(w:author="Editor")"));
  EXPECT_THAT(part_of(package, "word/comments.xml"), testing::HasSubstr("更准确的措辞"));
  EXPECT_THAT(part_of(package, "word/settings.xml"), testing::HasSubstr("<w:trackRevisions/>"));
}

TEST(Polish, LinksSurviveWithExactTokensAndAreNotRiskedWithout) {
  TestApp app;
  const std::string original = fixture("corpus/python-docx-par-hyperlinks.docx");
  const std::string text = "Three hyperlinks: the first one here, the second one, and the third.";
  const std::string revised = "Three links: the first one here, the second one, and the third.";
  // Names no pIndex either, yet the skip reason speaks of links, so the paragraph was found by its
  // original text.
  const Json without = polish(app, original, Json::array({Json::object({{"original", text}, {"revised", revised}})}));
  EXPECT_EQ(without["applied_count"], 0);
  EXPECT_THAT(without["skipped_reasons"][0].text(), testing::HasSubstr("含超链接且缺少精确 diffTokens"));

  const Json reply =
      polish(app, original,
             Json::array({Json::object(
                 {{"pIndex", 2},
                  {"original", text},
                  {"revised", revised},
                  {"diffTokens", Json::array({token("Three "), token("hyperlinks", "removed"), token("links", "added"),
                                              token(": the first one here, the second one, and the third.")})}})}));
  // Fatal, because without an applied revision the package read below would prove nothing.
  ASSERT_EQ(reply["applied_count"], 1);
  const std::string package = base64_decode(reply["docx_base64"].text());
  // Position 2 is the pIndex given in the revision, the third paragraph of the body.
  EXPECT_EQ(texts_after(package, false)[2], text);
  EXPECT_EQ(texts_after(package, true)[2], revised);
  // The replaced word is not part of a link, so each target must still cover exactly the text it
  // had before.
  EXPECT_EQ(linked_texts(call_with_package(app, "docx_import_ooxml", package)["doc"]),
            linked_texts(call_with_package(app, "docx_import_ooxml", original)["doc"]));
}

}  // namespace
}  // namespace orvanta::test
