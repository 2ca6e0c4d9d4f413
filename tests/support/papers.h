// Small LaTeX manuscripts for the tests that run TeX, and ways to look at what came of them.
#pragma once

#include <map>

#include "support/profile.h"

namespace orvanta::test {

using Texts = std::vector<std::string>;
using FileTexts = std::map<std::string, std::string>;

void put_files(const Path& folder, const FileTexts& files);

/// The files below a folder, relative to it and sorted.
Texts files_in(const Path& folder);

/// An article whose body starts on line 3.
std::string article(std::string_view body, std::string_view preamble = "");

/// main.tex with an included chapters/method.tex, references in both directions, and a citation from refs.bib.
void put_sample_paper(const Path& folder);

/// What a program prints; fails when it does.
std::string output_of(const Path& program, Texts args, const Path& cwd = {});

std::string pdf_text(const Path& pdf);

/// Shell scripts that take the place of programs, ahead of the real ones on PATH, until the end of the scope.
class StandInPrograms {
 public:
  StandInPrograms();

  Path add(std::string_view name, std::string_view script) const { return put_script(folder_.path() / name, script); }

 private:
  TempDir folder_{"orvanta-programs-"};
  ScopedEnv path_;
};

}  // namespace orvanta::test
