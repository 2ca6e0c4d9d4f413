// Word packages for the tests, built from a body's markup or taken from the files beside the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/embedded.h"
#include "base/json.h"
#include "support/test_app.h"

namespace orvanta {
EmbeddedFiles docx_fixtures();
}

namespace orvanta::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

/// A main document part around `body`, with the prefixes Word uses declared on its root.
std::string document_xml(std::string_view body);

/// A package of `word/document.xml` around `body` and the other parts given.
std::string docx_of(std::string_view body, const Parts& parts = {});

/// A committed file beside the tests.
std::string fixture(std::string_view path);

/// Calls a reading command with the package as base64.
Json call_with_package(TestApp& app, std::string_view command, std::string_view package);
std::string error_with_package(TestApp& app, std::string_view command, std::string_view package);

/// Every `type` in the tree, nodes and marks alike, with its count.
std::map<std::string, size_t> types_in(const Json& tree);

}  // namespace orvanta::test
