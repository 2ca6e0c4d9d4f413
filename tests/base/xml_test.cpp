/*
 * Holds the reader to the exact sequence of events it reports, and two text helpers to sets of
 * inputs. The reader tests flatten a document into one string through `trace`, so kind, order and
 * label are compared at once. The helpers are called directly; no value means an unresolved
 * reference or an absent attribute.
 */
#include "base/xml.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

/// One word for each event: its kind's initial, then its name or text.
std::string trace(std::string_view document, XmlOptions options = {}) {
  // Indexed by the enumerator's value, so the letters must keep the order of `XmlEvent::Kind`.
  constexpr std::string_view kInitials = "SEXTCR#?D!";
  std::string words;
  XmlReader reader(document, options);
  while (const auto event = reader.next()) {
    const bool is_error = event->kind == XmlEvent::Kind::error;
    const std::string_view label = is_error || !event->name.empty() ? event->name : event->text;
    words += fmt::format("{}({})", kInitials[static_cast<size_t>(event->kind)], label);
  }
  return words;
}

TEST(XmlReader, ReportsEveryKindOfMarkupAndExpandsNoEntity) {
  EXPECT_EQ(trace("\xEF\xBB\xBF<?xml?><!DOCTYPE a [<!ENTITY e \"x\">]><m:a t='>'>1&e;<b/><![CDATA[<]]><!--c--></m:a >"),
            "?(xml)D(DOCTYPE a [<!ENTITY e \"x\">])S(m:a)T(1)R(e)X(b)C(<)#(c)E(m:a)");
}

TEST(XmlReader, ReadsOnAfterAnError) {
  // The stray `<` and `&` cost one error each while the text around them survives; `</b>` fails
  // because `a` is open.
  EXPECT_EQ(trace("<a>p < 1 & q</b><c/>"), "S(a)T(p )!()T( 1 )!()T( q)!()X(c)");
  EXPECT_EQ(trace("<a></b>", {.match_end_tags = false}), "S(a)E(b)");
  for (const char* unclosed : {"<a", "<a b='>", "</a", "<!--", "<![CDATA[", "<?", "<!DOCTYPE [<"}) {
    EXPECT_EQ(trace(unclosed), "!()") << unclosed;
  }
}

TEST(XmlText, ResolvesOnlyCharactersAndThePredefinedEntities) {
  EXPECT_EQ(resolve_xml_reference("#x2212"), "−");
  EXPECT_EQ(resolve_xml_reference("#52"), "4");
  EXPECT_EQ(resolve_xml_reference("amp"), "&");
  for (const char* unknown : {"nbsp", "#xD800", "#0", "#x110000", "#", "#52a"}) {
    EXPECT_EQ(resolve_xml_reference(unknown), std::nullopt) << unknown;
  }
}

TEST(XmlText, FindsAttributesAsHtmlWritesThem) {
  // Quoted text is no attribute, `data-id` is not `id`, the first `id` wins, and the bare `>` ends
  // the tag before `after`.
  constexpr std::string_view kTag = R"( title="id=no" hidden data-id=1 id = 'a>b' id="late" n=2> after=3)";
  EXPECT_EQ(find_attribute(kTag, "id"), "a>b");
  EXPECT_EQ(find_attribute(kTag, "hidden"), "");
  EXPECT_EQ(find_attribute(kTag, "n"), "2");
  EXPECT_EQ(find_attribute(kTag, "after"), std::nullopt);
  EXPECT_EQ(find_attribute(R"(a="open id=1)", "id"), std::nullopt);
}

}  // namespace
}  // namespace orvanta
