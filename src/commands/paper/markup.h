// Plain text from the bits of HTML and JATS that services put into titles, abstracts and captions.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::paper {

/// Drops the tags, decodes the common entities and collapses white space. Comparison signs, as in "p < 0.05", stay.
std::string html_fragment_to_text(std::string_view fragment);
/// The same, without the heading ("Abstract", "Summary") that publishers put in front of the text.
std::string abstract_to_text(std::string_view fragment);

/// "&amp;" goes first, which also undoes the double escaping that some publishers apply; numeric references follow.
std::string decode_html_entities(std::string_view text);
/// For whole pages: knows "&nbsp;" in place of "&apos;".
std::string decode_html_entities_nbsp(std::string_view text);

}  // namespace orvanta::paper
