/*
 * Checks the way from a base64 document to a PDF: refusal of bad input, the conversion by
 * LibreOffice, the cache of finished proofs and the clean-up of folders and processes. In most
 * tests a shell script named `soffice` plays the converter and logs its arguments, so that the
 * number of starts tells whether an answer came from the cache. One test runs the real converter
 * instead. The cache, its keys and the file URLs are also tested directly, without an application.
 */
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/office/libreoffice.h"
#include "commands/office/render_cache.h"
#include "commands/office/state.h"
#include "platform/process.h"
#include "platform/process_tree.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;
using office::OfficeRenderCacheEntry;
using office::RenderCache;

constexpr size_t kMebibyte = 1024 * 1024;
// Has the header of a PDF and 37 bytes, which is enough to be accepted; a failure case below shows
// that 14 bytes are not.
const std::string kPdf = "%PDF-1.4\n% a proof of one page\n%%EOF\n";

/// A LibreOffice that writes `pdf` where the real one would, and logs each start.
std::string converter_script(const Path& log, std::string_view pdf) {
  // The empty loop leaves the last argument, the input document, in `$last`, and the PDF goes into
  // that document's folder. The text passes through `printf '%s'`, so its percent signs stay as
  // they are, but it must hold no single quote.
  return fmt::format(R"(echo "$@" >> {}
for last; do :; done
outdir=$(dirname "$last")
printf '%s' '{}' > "$outdir/input.pdf")",
                     log, pdf);
}

class Render : public Test {
 protected:
  /// Detects again, so that the stand-in just written is the engine.
  Path add_converter(std::string_view script) {
    const Path program = programs.add("soffice", script);
    app.call("office_detect_engines", {{"forceRefresh", true}});
    return program;
  }

  // Puts the encoded document behind the options given, so a test names only the options that
  // matter to it.
  static Args document(std::string_view docx, Args more = {}) {
    more.emplace_back("docxBase64", base64_encode(docx));
    return more;
  }
  Json render(Args args) { return app.call("office_render_docx_pdf", std::move(args)); }
  std::string refusal(Args args) { return app.error("office_render_docx_pdf", std::move(args)); }
  office::OfficeEngineState& state() { return app.app().state<office::OfficeEngineState>(); }
  // Counts lines, so it holds only for a script that logs one line a start. No log yet means no
  // start.
  size_t starts() const { return is_file(log) ? split_lines(read_bytes(log)).size() : 0; }

  // Work folders are known by the start of their name; since TMPDIR points at the scratch folder,
  // those of other tests are not seen.
  std::vector<std::string> work_folders() const {
    std::vector<std::string> found;
    for (const DirEntry& entry : list_dir(scratch.path())) {
      if (entry.name.starts_with("nerith-office-pdf-")) found.push_back(entry.name);
    }
    return found;
  }

  TempDir scratch;
  const ScopedEnv temp_folder{"TMPDIR", scratch.path()};
  const StandInPrograms programs;
  const Path log = scratch.path() / "starts.log";
  TestApp app;
};

TEST_F(Render, ADocumentThatCannotBeRenderedIsRefusedBeforeAnyEngineRuns) {
  add_converter(converter_script(log, kPdf));
  EXPECT_EQ(refusal({{"docxBase64", " \n\t"}}), "DOCX 数据为空");
  EXPECT_THAT(refusal({{"docxBase64", "not base64!"}}), StartsWith("DOCX base64 解码失败: "));
  // The limit counts the decoded bytes: one byte above 80 MiB is refused, and exactly 80 MiB is
  // rendered below.
  EXPECT_EQ(refusal(document(std::string(80 * kMebibyte + 1, 'x'))), "DOCX 文件超过 80 MB 校样上限");
  EXPECT_THAT(refusal({}), HasSubstr("invalid args `docxBase64`"));
  EXPECT_EQ(starts(), 0);

  EXPECT_EQ(render(document(std::string(80 * kMebibyte, 'x')))["ok"], true);
  EXPECT_EQ(starts(), 1);
}

TEST_F(Render, ASecondRequestIsAnsweredFromMemory) {
  add_converter(converter_script(log, kPdf));
  const Json first = render(document("docx one"));
  EXPECT_EQ(first["ok"], true);
  EXPECT_EQ(first["engine"], "libreoffice");
  EXPECT_EQ(first["engine_label"], "LibreOffice");
  EXPECT_EQ(base64_decode(first["pdf_base64"].text()), kPdf);
  EXPECT_EQ(first["byte_length"], kPdf.size());
  EXPECT_EQ(first["cached"], false);
  EXPECT_EQ(first["metadata"], nullptr);
  // Attempts hold the reasons of engines that failed, so a first success leaves the list empty.
  EXPECT_EQ(first["attempts"], Json::array());
  EXPECT_EQ(first["error"], nullptr);

  const Json again = render(document("docx one"));
  EXPECT_EQ(again["cached"], true);
  EXPECT_EQ(again["pdf_base64"], first["pdf_base64"]);
  // Another preferred engine, or "auto" in capitals, misses the request's own entry but finds the engine's.
  EXPECT_EQ(render(document("docx one", {{"preferredEngine", "LibreOffice"}}))["cached"], true);
  EXPECT_EQ(render(document("docx one", {{"preferredEngine", "AUTO"}}))["cached"], true);
  EXPECT_EQ(render(document("docx one", {{"preferredEngine", "  "}}))["cached"], true);
  // Five requests so far have cost one start.
  EXPECT_EQ(starts(), 1);

  // Each of the two switches is part of what identifies a proof, so neither request may be given
  // the plain one or the other's. That makes two more conversions, three in all.
  const Json marked = render(document("docx one", {{"includeMarkup", true}}));
  EXPECT_EQ(marked["cached"], false);
  EXPECT_EQ(marked["include_markup"], true);
  EXPECT_EQ(render(document("docx one", {{"updateFields", true}}))["cached"], false);
  EXPECT_EQ(starts(), 3);
}

TEST_F(Render, OneRenderAtATimeAndAWaitingTwinIsAnsweredByTheFirst) {
  // The pause keeps the first conversion running when the twin arrives; without it the second
  // request might merely find a finished entry.
  add_converter("sleep 1\n" + converter_script(log, kPdf));
  auto first = app.start("office_render_docx_pdf", document("docx"));
  auto twin = app.start("office_render_docx_pdf", document("docx"));
  const Json results[] = {first.get(), twin.get()};
  EXPECT_EQ(starts(), 1);
  // Exactly one of the two is marked as cached. Which one converts is left open, as the two calls
  // may reach the renderer in either order.
  EXPECT_NE(results[0]["cached"], results[1]["cached"]);
  EXPECT_EQ(results[0]["pdf_base64"], results[1]["pdf_base64"]);
}

TEST_F(Render, TheConverterRunsOnAPrivateProfileInAFolderThatIsRemovedAfterwards) {
  // The added `ls` lists the work folder from inside the run, as it is gone by the time the test
  // could look.
  add_converter(converter_script(log, kPdf) + "\nls \"$outdir\" >> " + log.native());
  render(document("docx"));
  const std::string logged = read_bytes(log);
  const auto lines = split_lines(logged);
  ASSERT_EQ(lines.size(), 4);
  // Splitting at blanks needs a scratch path without any. The folder is at index 9, after five
  // switches, the profile, `--convert-to` with its filter and `--outdir`.
  const auto args = split(lines[0], " ");
  ASSERT_EQ(args.size(), 11) << lines[0];
  const Path folder(args[9]);
  EXPECT_THAT(folder.filename().native(), MatchesRegex("nerith-office-pdf-[A-Za-z0-9]{6}"));
  EXPECT_EQ(folder.parent_path(), scratch.path());
  EXPECT_EQ(lines[0], fmt::format("--headless --nologo --nodefault --nofirststartwizard --norestore "
                                  "-env:UserInstallation=file://{}/lo-profile --convert-to pdf:writer_pdf_Export "
                                  "--outdir {} {}/input.docx",
                                  folder, folder, folder));
  EXPECT_THAT(std::vector(lines.begin() + 1, lines.end()), ElementsAre("input.docx", "input.pdf", "lo-profile"));
  EXPECT_THAT(work_folders(), IsEmpty());
}

TEST_F(Render, AFailedConversionIsAnAnswerWithTheReason) {
  // The first script succeeds but leaves no file. The second writes a proper header with only 14
  // bytes, the third 26 bytes without the header. The last two end with an error: the reason is
  // then the first two lines of the error output that are not blank, trimmed and joined, so
  // "third" is dropped, and a fixed text stands in when there are none.
  const std::pair<std::string, std::string> cases[] = {
      {"echo 'Error: source file could not be loaded'",
       "LibreOffice 未输出 PDF: No such file or directory (os error 2)"},
      {converter_script(log, "%PDF-1.4 short"), "LibreOffice 生成的 PDF 无效或为空"},
      {converter_script(log, "<html>no pdf at all</html>"), "LibreOffice 生成的 PDF 无效或为空"},
      {"printf '\\n  first\\nsecond\\nthird\\n' >&2; exit 3", "first second"},
      {"printf ' \\n' >&2; exit 1", "LibreOffice 返回非零退出码"},
  };
  for (const auto& [script, reason] : cases) {
    add_converter(script);
    // The script's own text serves as the document, so each case has a cache key of its own and no
    // earlier answer can be taken for it.
    const Json result = render(document(script));
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["pdf_base64"], nullptr);
    EXPECT_EQ(result["byte_length"], 0);
    // Each reason is preceded by the label of its engine; with a single engine tried, the list and
    // the error say the same.
    EXPECT_EQ(result["attempts"], Json::array({"LibreOffice: " + reason}));
    EXPECT_EQ(result["error"], "LibreOffice: " + reason);
  }
  EXPECT_THAT(work_folders(), IsEmpty());
}

/// A LibreOffice that starts a helper of its own and never ends, leaving the ids of both.
class HangingConverter : public Render {
 protected:
  // The launcher's id is written last, so once that file exists the helper's does too. `wait`
  // keeps the shell alive as the parent of its helper, which makes two processes to kill.
  HangingConverter() {
    add_converter(
        fmt::format("sleep 600 & echo $! > {0}/helper.pid; echo $$ > {0}/launcher.pid; wait", scratch.path()));
  }

  std::vector<int> started_pids() const {
    std::vector<int> pids;
    // `echo` ends the number with a line break, hence the trim.
    for (const char* name : {"helper.pid", "launcher.pid"}) {
      pids.push_back(parse_number<int>(trim(read_bytes(scratch.path() / name))).value_or(0));
    }
    return pids;
  }

  /// What `ps` lists of the stand-in's programs; its helper is looked for by its recorded id, since other tests run a
  /// stand-in of their own.
  std::vector<std::string> left_running() const {
    std::vector<std::string> left;
    const std::string listing = output_of("ps", {"-eo", "pid,args"});
    for (std::string_view line : split_lines(listing)) {
      if (contains(line, programs_folder())) left.emplace_back(line);
    }
    return left;
  }

  std::string programs_folder() const { return find_program("soffice").value().parent_path(); }

  void expect_nothing_left() const {
    for (int pid : started_pids()) EXPECT_FALSE(is_process_running(pid)) << pid;
    EXPECT_THAT(left_running(), IsEmpty());
    EXPECT_THAT(work_folders(), IsEmpty());
  }
};

TEST_F(HangingConverter, IsKilledWithItsHelperAtTheLimit) {
  const Clock::time_point start = Clock::now();
  const Json result = render(document("docx"));
  // The test sits through the real limit. The lower bound shows that the converter was not given
  // up early, the upper one that killing it and its helper takes less than 5 s.
  EXPECT_GE(elapsed_since(start), office::kEngineRunLimit);
  EXPECT_LT(elapsed_since(start), office::kEngineRunLimit + 5s);
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(result["error"], "LibreOffice: LibreOffice 转换超时（超过 35s）");
  expect_nothing_left();
}

TEST_F(HangingConverter, IsKilledWithItsHelperWhenTheApplicationExits) {
  auto pending = app.start("office_render_docx_pdf", document("docx"));
  // Waiting for the launcher's id makes sure that both processes run and that the folder exists,
  // so that finding nothing later means they were removed.
  ASSERT_TRUE(eventually([&] { return is_file(scratch.path() / "launcher.pid"); }));
  ASSERT_EQ(work_folders().size(), 1);
  const Clock::time_point start = Clock::now();
  app.restart();
  // Far below the 35 s limit, so the exit itself must have ended the conversion.
  EXPECT_LT(elapsed_since(start), 5s);
  // The caller that still waits gets an error instead of hanging on an answer that cannot come.
  EXPECT_EQ(error_of([&] { pending.get(); }), "operation was cancelled");
  expect_nothing_left();
}

TEST_F(Render, TheRealConverterMakesAProofOfADocumentItWrote) {
  const Path folder = scratch.path() / "made";
  put_file(folder / "proof.html",
           "<html><body><h1>Velmora proof heading</h1><p>Paragraph rendered by the office engine.</p>"
           "<p>校样预览的中文段落</p></body></html>");
  // The document is made with a profile apart from the one that the renderer creates, so the two
  // runs share no state.
  const Path profile = scratch.path() / "maker-profile";
  const ProcessResult made =
      run_process({"soffice",
                   {"--headless", "--norestore", "-env:UserInstallation=" + office::file_url_for_path(profile),
                    "--infilter=HTML (StarWriter)", "--convert-to", "docx:MS Word 2007 XML", "--outdir", folder,
                    folder / "proof.html"}},
                  {.timeout = 60s, .kill_leftovers = true});
  ASSERT_TRUE(made.success()) << made.err;
  const std::string docx = read_bytes(folder / "proof.docx");

  app.call("office_detect_engines", {{"forceRefresh", true}});
  Clock::time_point start = Clock::now();
  const Json first = render(document(docx));
  const Duration first_took = elapsed_since(start);
  ASSERT_EQ(first["ok"], true) << first["error"];
  EXPECT_EQ(first["engine"], "libreoffice");
  // The PDF tools read files, so the answer is written out first.
  put_file(folder / "proof.pdf", base64_decode(first["pdf_base64"].text()));
  EXPECT_THAT(output_of("pdfinfo", {folder / "proof.pdf"}), ContainsRegex("Pages: +1"));
  EXPECT_THAT(pdf_text(folder / "proof.pdf"),
              AllOf(HasSubstr("Velmora proof heading"), HasSubstr("Paragraph rendered by the office engine."),
                    HasSubstr("校样预览的中文段落")));

  start = Clock::now();
  const Json second = render(document(docx));
  // Measured in microseconds, as an answer from memory could round down to 0 ms. The comparison
  // below converts the units: a first render of 2 s allows the second up to 200 ms.
  const auto second_took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  EXPECT_EQ(second["cached"], true);
  EXPECT_EQ(second["pdf_base64"], first["pdf_base64"]);
  // The benchmark holds it to a hundredth; here a sanitizer's slower hashing must not fail the test.
  EXPECT_LT(second_took * 10, first_took) << second_took.count() << " µs against " << first_took.count() << " ms";
  EXPECT_THAT(work_folders(), IsEmpty());
}

// Only the key and the size of the PDF matter to the cache tests; ten bytes are too few to come
// near the limit on size.
OfficeRenderCacheEntry entry(std::string key, size_t bytes = 10) {
  return {std::move(key), "libreoffice", "", std::string(bytes, 'p')};
}

TEST(RenderCache, KeepsSixEntriesAndAtMost48MiBTheLeastRecentlyUsedGoingFirst) {
  RenderCache cache;
  for (const char* key : {"1", "2", "3", "4", "5", "6"}) cache.store(entry(key));
  // A find counts as a use. It makes "2" the oldest entry, so the seventh one pushes out "2" and
  // not "1".
  EXPECT_TRUE(cache.find("1"));
  cache.store(entry("7"));
  EXPECT_FALSE(cache.find("2"));
  for (const char* key : {"1", "3", "4", "5", "6", "7"}) EXPECT_TRUE(cache.find(key)) << key;

  // The loop above used the entries in the order 1, 3, 4, 5, 6, 7. Each of the two big entries is
  // a seventh, so "1" goes first and then "3"; their 44 MiB still fit.
  cache.store(entry("big", 20 * kMebibyte));
  cache.store(entry("bigger", 24 * kMebibyte));
  EXPECT_FALSE(cache.find("3"));
  EXPECT_TRUE(cache.find("4"));
  // The find just before made "4" the newest. The total would now be 52 MiB, so the oldest go
  // until it fits: 5, 6, 7 and "big". That leaves "bigger", "4" and "third" with about 32 MiB.
  cache.store(entry("third", 8 * kMebibyte));
  EXPECT_FALSE(cache.find("big")) << "20 + 24 + 8 MiB is more than 48";
  for (const char* key : {"bigger", "4", "third"}) EXPECT_TRUE(cache.find(key)) << key;

  // A single entry has a limit of its own: 24 MiB was kept above, one byte more is not stored at
  // all, although evicting others could have made room.
  cache.store(entry("huge", 24 * kMebibyte + 1));
  EXPECT_FALSE(cache.find("huge"));
  cache.store(entry("3", 1));
  EXPECT_EQ(cache.find("3")->pdf.size(), 1);
}

// The parts are joined with bars and labelled M and F, so swapping the two switches gives another
// key. The preferred engine goes in as written, which is why "AUTO" and "auto" have different
// keys.
TEST(RenderCache, KeysTellEveryPartOfTheRequestApart) {
  const std::string key = office::office_render_cache_key("docx", false, false, "auto");
  EXPECT_EQ(key, sha256_hex("docx|M0|F0|auto"));
  EXPECT_EQ(office::office_render_cache_key("docx", true, true, "Word"), sha256_hex("docx|M1|F1|Word"));
  EXPECT_NE(office::office_render_cache_key("docx", false, false, "word"),
            office::office_render_cache_key("docx", false, false, "Word"));
}

TEST(FileUrl, EscapesWhatAFileUrlCannotHoldInAPathPart) {
  // Escapes are made byte by byte, so one Chinese character becomes three of them, as in
  // `%E6%A0%A1`. Slashes stay, backslashes become slashes, and a path without a leading slash is
  // given one, so that a URL always begins with three.
  const std::pair<Path, std::string> cases[] = {
      {"/tmp/my files/lo-profile", "file:///tmp/my%20files/lo-profile"},
      {"/tmp/a#b%c?d{e}`f\"g<h>i/x", "file:///tmp/a%23b%25c%3Fd%7Be%7D%60f%22g%3Ch%3Ei/x"},
      {"/tmp/(a)+b=c;d@e!f$g&h'i,j:k[l]m^n|o~p-q_r.s", "file:///tmp/(a)+b=c;d@e!f$g&h'i,j:k[l]m^n|o~p-q_r.s"},
      {"/tmp/校样\x7f\x01", "file:///tmp/%E6%A0%A1%E6%A0%B7%7F%01"},
      {"/", "file:///"},
      {"relative dir\\lo-profile", "file:///relative%20dir/lo-profile"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(office::file_url_for_path(path), url) << path;
}

}  // namespace
}  // namespace orvanta::test
