// Brings PDFs into the library, from the disk or from the internet, as new papers or for papers it has. A paper always
// points at the library's own copy; the user's file is only read, and only when the user chose it in a dialog or it
// lies in a folder that the library may read, is no credential or settings file and begins as a PDF does.
#pragma once

#include "commands/fs/project.h"
#include "commands/library/store/papers.h"
#include "commands/paper/paper.h"

namespace orvanta::library {

/// A new paper, named after the file unless there is a hint.
LibraryPaper library_import_pdf(App& app, LibraryState& library, fs::ProjectState& project, const Path& source_path,
                                const std::optional<std::string>& title_hint);

/// Replaces the paper's PDF; the paper must then be indexed again.
LibraryPaper library_attach_pdf(App& app, LibraryState& library, fs::ProjectState& project, const std::string& paper_id,
                                const Path& source_path);

/// Saves a search result, with its PDF when it names one. A failed download saves nothing.
LibraryPaper library_download_and_add_pdf(LibraryState& library, const paper::NerithPaper& paper);

/// Gives a PDF to a paper that has none; one that has keeps its own.
LibraryPaper library_download_pdf_for_paper(LibraryState& library, const std::string& paper_id,
                                            const std::string& pdf_url);

}  // namespace orvanta::library
