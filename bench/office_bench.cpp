/*
 * Compares the command that renders a docx to PDF with soffice run by hand, and then a repeated
 * render with a first one. The sample is built as HTML and turned into a docx by LibreOffice, so
 * soffice has to work before anything can be timed. The same bytes then go to the command in
 * base64 and to soffice as a file.
 */
#include <algorithm>

#include "base/crypto.h"
#include "base/files.h"
#include "commands/office/libreoffice.h"
#include "platform/process.h"
#include "support/papers.h"
#include "support/report.h"
#include "support/test_app.h"

namespace orvanta::bench {
namespace {

constexpr int kRounds = 9;

/// Runs LibreOffice on a fresh profile, as a render does; `args` end with what it is to convert.
void convert(const Path& profile, std::vector<std::string> args) {
  // Without this the second conversion would find the profile of the first and skip the work of
  // setting one up.
  remove_tree(profile);
  // The fixed options go in front, so the caller's input file stays last.
  args.insert(args.begin(), {"--headless", "--nologo", "--nodefault", "--nofirststartwizard", "--norestore",
                             "-env:UserInstallation=" + office::file_url_for_path(profile)});
  const ProcessResult run = run_process({"soffice", std::move(args)}, {.timeout = 120s, .kill_leftovers = true});
  if (!run.success()) fail("soffice failed: {}", run.err);
}

/// A few pages of headings, paragraphs and a table, written by LibreOffice itself.
std::string sample_document(const Path& folder) {
  std::string html = "<html><body>";
  for (int section = 1; section <= 6; ++section) {
    html += fmt::format("<h1>Section {}</h1>", section);
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
      html +=
          "<p>A paragraph of the proof that runs on long enough to wrap across several lines of the page, "
          "so that the layout has some work to do. 校样中的中文句子也要排版。</p>";
    }
    html += "<table border=1><tr><th>Name</th><th>Value</th></tr><tr><td>a</td><td>1</td></tr></table>";
  }
  test::put_file(folder / "sample.html", html + "</body></html>");
  // LibreOffice opens HTML as a web document by default. This input filter loads it as a text
  // document, which the Word export needs. The result keeps the base name of the input, hence
  // sample.docx below.
  convert(folder / "profile", {"--infilter=HTML (StarWriter)", "--convert-to", "docx:MS Word 2007 XML", "--outdir",
                               folder, folder / "sample.html"});
  return read_bytes(folder / "sample.docx");
}

}  // namespace

void run_benchmarks() {
  const TempDir scratch;
  const Path folder = scratch.path();
  const std::string docx = sample_document(folder);
  write_bytes(folder / "input.docx", docx);
  test::TestApp app;
  const test::Args request{{"docxBase64", base64_encode(docx)}};
  const auto render = [&] {
    if (app.call("office_render_docx_pdf", request)["ok"] != true) fail("office_render_docx_pdf failed");
  };

  // The two take turns, so that a change in the machine's load falls on both.
  std::vector<double> ours, theirs;
  for (int round = 0; round < kRounds; ++round) {
    // The restart ahead of each run makes all nine of them first renders. Without it, rounds after
    // the first would be repeats like the one timed at the end.
    ours.push_back(median_millis(1, render, [&] { app.restart(); }));
    theirs.push_back(median_millis(1, [&] {
      convert(folder / "profile", {"--convert-to", "pdf:writer_pdf_Export", "--outdir", folder, folder / "input.docx"});
    }));
  }
  std::ranges::sort(ours);
  std::ranges::sort(theirs);
  const double first = ours[kRounds / 2], by_hand = theirs[kRounds / 2];
  report({"office_render_docx_pdf, first", first, "soffice --convert-to pdf by hand", by_hand, 1.05});
  // There is no restart here, and the last round has just rendered the same request, so this one
  // is a repeat. The target of 0.01 allows it 20 ms if a first render takes 2,000 ms.
  const double again = command_millis(app, "office_render_docx_pdf", request);
  report({"office_render_docx_pdf, again", again, "the first render", first, 0.01});
}

}  // namespace orvanta::bench
