// Where the parts of a main document stand in its text: the root's start tag and each element directly under the
// body, as byte ranges. An in-place save copies these ranges for what it keeps, so a block it does not touch comes
// back exactly as it was stored, entities, quoting and empty-tag spelling included.
#pragma once

#include <string_view>
#include <vector>

namespace orvanta::docx {

struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;
};

struct DocumentSpans {
  /// Where a new attribute of the root goes: right after its last attribute.
  size_t root_attributes_end = 0;
  /// Every child element of the body, in order.
  std::vector<ByteSpan> body_children;
};

/// Throws `Error` when the text is not well-formed or has no body; the tree's parser has read it already.
DocumentSpans find_document_spans(std::string_view text);

}  // namespace orvanta::docx
