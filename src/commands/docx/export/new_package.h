// A Word package of the export's own, for a document that came from no package: the body written from the editor
// tree, with styles, numbering, a page-number footer and the pictures the body holds.
#pragma once

#include <string>

#include "base/json.h"

namespace orvanta::docx {

std::string build_new_docx(const Json& doc, const Json& profile);

}  // namespace orvanta::docx
