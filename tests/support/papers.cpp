/*
 * Writes small LaTeX manuscripts, lists the files in a folder, and runs programs for their output.
 * The sample paper is built from article() and put_file(), and pdf_text() goes through
 * output_of(), so a failing program ends the test with its own messages.
 */
#include "support/papers.h"

#include "base/environment.h"
#include "base/error.h"
#include "base/walk.h"
#include "platform/process.h"

namespace orvanta::test {

void put_files(const Path& folder, const FileTexts& files) {
  for (const auto& [name, content] : files) put_file(folder / name, content);
}

Texts files_in(const Path& folder) {
  Texts names;
  walk(folder, [&](const WalkEntry& entry) {
    // Folders are left out but still entered, so an empty one leaves no trace in the list.
    if (entry.kind != FileKind::directory) names.push_back(entry.relative);
    return WalkStep::proceed;
  });
  std::ranges::sort(names);
  return names;
}

std::string article(std::string_view body, std::string_view preamble) {
  return fmt::format("\\documentclass{{article}}{}\n\\begin{{document}}\n{}\n\\end{{document}}\n", preamble, body);
}

void put_sample_paper(const Path& folder) {
  put_file(folder / "main.tex", article(R"(\section{Introduction}\label{sec:intro}
Section~\ref{sec:method} on page~\pageref{sec:method} follows \cite{ito2020}.
\include{chapters/method}
\bibliographystyle{plain}
\bibliography{refs})"));
  put_file(folder / "chapters/method.tex", R"(\section{Method}\label{sec:method}
We return to Section~\ref{sec:intro}.

The second paragraph stands on a line of its own.
)");
  put_file(folder / "refs.bib",
           "@article{ito2020, author = {Mei Ito}, title = {Tides}, journal = {Sea Letters}, year = 2020}\n");
}

std::string output_of(const Path& program, Texts args, const Path& cwd) {
  const ProcessResult run = run_process({program, std::move(args), cwd});
  // Both outputs go into the message, because TeX reports its errors on standard output.
  if (!run.success()) fail("{} failed: {}{}", program, run.out, run.err);
  return run.out;
}

std::string pdf_text(const Path& pdf) { return output_of("pdftotext", {pdf, "-"}); }

StandInPrograms::StandInPrograms()
    : path_("PATH", fmt::format("{}:{}", folder_.path(), environment_variable("PATH").value_or(""))) {}

}  // namespace orvanta::test
