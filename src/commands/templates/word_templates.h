// Hands the Word templates of the catalogue to the page as whole packages. Nothing is unpacked or changed and nothing
// is written into a project; a fresh download is cached only once it has passed the check.
#pragma once

#include "shell/app.h"

namespace orvanta::templates {

/// The package of the Word entry `id`, in base64.
std::string writing_template_word(App& app, const std::string& id);

/// Passes a package that has a document, content types and no macro project, and whose central directory keeps
/// within the limits and declares every size up front. Reads no entry's content.
void validate_word_template_package(std::string_view bytes);

}  // namespace orvanta::templates
