// One LibreOffice run that turns the work folder's input.docx into a PDF. Each run has a profile of its own in the
// work folder, so a LibreOffice that the user has open is never reached, and a run leaves no process behind.
#pragma once

#include <stop_token>

#include "base/clock.h"
#include "base/path.h"

namespace orvanta::office {

inline constexpr std::chrono::seconds kEngineRunLimit = 35s;

/// The escaped file URL that LibreOffice takes for its profile folder.
std::string file_url_for_path(const Path& path);

/// The PDF's bytes; fails with the run's own message. `stop` ends the run with `Cancelled`.
std::string run_libreoffice_export(const Path& program, const Path& work_folder, const std::stop_token& stop,
                                   Duration limit = kEngineRunLimit);

/// At least 16 bytes and the PDF signature.
bool is_valid_pdf(std::string_view bytes);

}  // namespace orvanta::office
