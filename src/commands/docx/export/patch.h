// The in-place save: the edited editor document written back into the package it was opened from. Body blocks are
// aligned with the editor's blocks by their text; a block the user did not touch is copied as its stored bytes, a
// changed one is patched from a copy of itself so that what the editor does not model stays, and only what is new
// is written fresh. Every other entry of the package is copied as stored.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace orvanta::docx {

/// The new package. Throws `Error` with the failure's message.
std::string patch_docx(Json doc, const Json& profile, std::string_view original);

}  // namespace orvanta::docx
