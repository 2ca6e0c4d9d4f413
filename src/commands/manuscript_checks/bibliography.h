// The agent collects verified references in evidence/references.bib, and a manuscript reads the references.bib beside
// its main file. The first seeds the second once; nothing is ever merged or overwritten.
#pragma once

#include <mutex>
#include <set>
#include <vector>

#include "base/path.h"

namespace orvanta::manuscript_checks {

inline constexpr std::string_view kEvidenceBibliography = "evidence/references.bib";
inline constexpr std::string_view kManuscriptBibliography = "references.bib";
inline constexpr std::string_view kBibliographyCommands[] = {"bibliography", "addbibresource", "addglobalbib",
                                                             "addsectionbib"};

/// Held by whoever changes either bibliography.
inline std::mutex BIBLIOGRAPHY_WRITE_LOCK;

/// Runs before each of the agent's compiles, and takes the lock.
void copy_evidence_bibliography(const Path& workspace, const Path& main_file_folder);

/// The target appears whole or not at all. The caller holds the lock and has checked both paths.
void copy_bibliography_if_missing(const Path& source, const Path& target);

/// The key of every entry head "@type{key," in order, repeats included.
std::vector<std::string_view> bibtex_entry_keys(std::string_view text);

/// The distinct ones.
std::set<std::string> parse_bibtex_keys(std::string_view text);

}  // namespace orvanta::manuscript_checks
