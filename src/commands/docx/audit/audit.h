// The formatting audit of a manuscript held in the editor's document JSON: it walks the top-level blocks once,
// checks them against the formatting profile in use and the inspection report of the imported package, and answers
// with the findings, eleven counts, a score out of 100 and a one-line summary. It reads no file and never fails:
// input of an unexpected shape only yields fewer findings.
#pragma once

#include "base/json.h"

namespace orvanta::docx {

/// {ok, score, summary, stats, issues, error}. `profile` is merged over the built-in profile when it is an object;
/// `inspection` is read only when it is an object.
Json audit_document(const Json& doc, const Json& profile, const Json& inspection);

}  // namespace orvanta::docx
