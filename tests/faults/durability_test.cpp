// Everything that stores a researcher's work, under a kill and on a full disk: what was acknowledged is there, nothing
// is half-written, and a failure is reported.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <future>
#include <random>

#include "base/files.h"
#include "base/record.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/fs/atomic_write.h"
#include "platform/folders.h"
#include "support/driver.h"
#include "support/pack_index.h"
#include "support/papers.h"
#include "support/tool_client.h"

namespace orvanta {
namespace {

constexpr size_t kKills = 8;
constexpr size_t kPapersPerImport = 25;

/// Long enough to be cut short, and different for each number.
std::string numbered_text(size_t number) { return join(test::Texts(8'000, std::to_string(number)), " line\n"); }

/// One run of the core, with the workspace open.
class Session : public test::Driver {
 public:
  explicit Session(const Path& workspace) : Driver({"env", "--ignore-signal=XFSZ"}), workspace(workspace) {
    call("set_project_path", {{"path", workspace}});
    send_line(R"({"id": 0, "tool_server": true})");
    const Json server = next_reply()["ok"];
    tools_.emplace(server["url"].text(), server["token"].text());
  }

  Json call_tool(std::string_view name, test::Args args) const {
    args.emplace_back("workspace_dir", workspace);
    return tools_->call(name, std::move(args));
  }

  /// Stands in for a full disk, which only root could mount: no file can be written past `bytes`.
  void leave_room(rlim_t bytes) {
    const rlimit limit{bytes, RLIM_INFINITY};
    if (prlimit(process().pid(), RLIMIT_FSIZE, &limit, nullptr) < 0) throw OsError();
  }

  const Path workspace;

 private:
  std::optional<test::ToolClient> tools_;
};

/// A series of writes, numbered from 1.
struct Work {
  const char* name;
  void (*write)(Session&, size_t number);
  /// How many of them are stored. Expects each to be whole.
  size_t (*count_stored)(Session&);
  /// A report that each write removes first, so that an old one is never taken for its own.
  const char* refreshed = nullptr;
};

void PrintTo(const Work& work, std::ostream* out) { *out << work.name; }

void save_file(Session& session, size_t number) {
  session.call("write_file", {{"path", "draft.tex"}, {"content", numbered_text(number)}});
}

size_t count_file_saves(Session& session) {
  const std::string text = read_bytes(session.workspace / "draft.tex");
  const size_t number = parse_number<size_t>(text.substr(0, text.find(' '))).value();
  EXPECT_TRUE(text == numbered_text(number));
  return number;
}

void import_references(Session& session, size_t number) {
  std::string entries;
  for (size_t paper = 0; paper < kPapersPerImport; ++paper) {
    entries +=
        fmt::format("@article{{key, title={{Study {0} of series {1}}}, doi={{10.1000/{1}.{0}}}}}\n", paper, number);
  }
  session.call("library_import_bibtex", {{"bibText", entries}});
}

size_t count_reference_imports(Session& session) {
  const size_t papers = session.call("library_list_papers").items().size();
  EXPECT_EQ(papers % kPapersPerImport, 0);
  return papers / kPapersPerImport;
}

void import_pdf(Session& session, size_t number) {
  session.call("library_import_pdf",
               {{"sourcePath", session.workspace / "figure.pdf"}, {"titleHint", fmt::format("Paper {}", number)}});
}

size_t count_pdf_imports(Session& session) {
  const Json papers = session.call("library_list_papers");
  const std::string original = read_bytes(session.workspace / "figure.pdf");
  for (const Json& paper : papers.items()) EXPECT_TRUE(read_bytes(paper["pdf_path"].text()) == original) << paper;
  return papers.items().size();
}

void save_version(Session& session, size_t) {
  session.call("paper_save_version", {{"workspaceDir", session.workspace}, {"mainFile", "main.tex"}});
}

size_t count_versions(Session& session) {
  const Json versions = session.call("paper_list_versions", {{"workspaceDir", session.workspace}});
  for (const char* name : {"main.tex", "figure.pdf"}) {
    const std::string original = read_bytes(session.workspace / name);
    for (const Json& version : versions.items()) {
      EXPECT_TRUE(read_bytes(Path(version["workspace_dir"].text()) / name) == original) << version;
    }
  }
  return versions.items().size();
}

void record_claim(Session& session, size_t number) {
  session.call_tool("nerith_upsert_claim", {{"id", fmt::format("C{}", number)}, {"claim", std::string(5'000, 'c')}});
}

size_t count_claims(Session& session) { return session.call_tool("nerith_audit_claims", {})["total"].get<size_t>(); }

/// One line of words, so that the in-place save keeps it in the one run it has, and varied enough that the package
/// stays large once deflated.
std::string numbered_line(size_t number) {
  std::string line = std::to_string(number);
  for (size_t word = 0; word < 8'000; ++word) line += fmt::format(" w{}", word * 7'919 % 10'007);
  return line;
}

std::string word_package(std::string_view text) {
  ZipWriter writer;
  writer.add("[Content_Types].xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/)"
             R"(content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)");
  writer.add("word/document.xml",
             fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.)"
                         R"(openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t xml:space=")"
                         R"(preserve">{}</w:t></w:r></w:p></w:body></w:document>)",
                         text));
  return writer.finish();
}

const std::string& original_thesis() {
  static const std::string package = word_package(numbered_line(0));
  return package;
}

void save_word_document(Session& session, size_t number) {
  if (!is_file(session.workspace / "thesis.docx")) write_bytes(session.workspace / "thesis.docx", original_thesis());
  const Json text = Json::object({{"type", "text"}, {"text", numbered_line(number)}});
  const Json paragraph = Json::object({{"type", "paragraph"}, {"content", Json::array({text})}});
  session.call("docx_export_ooxml", {{"doc", Json::object({{"type", "doc"}, {"content", Json::array({paragraph})}})},
                                     {"filePath", session.workspace / "saved.docx"},
                                     {"originalBytes", Bytes{read_bytes(session.workspace / "thesis.docx")}}});
}

size_t count_word_saves(Session& session) {
  EXPECT_TRUE(read_bytes(session.workspace / "thesis.docx") == original_thesis()) << "the opened file is untouched";
  const std::string package = read_bytes(session.workspace / "saved.docx");
  const ZipReader archive(package);
  std::string document;
  archive.read(*archive.find("word/document.xml"), [&](std::string_view piece) { document += piece; });
  const size_t start = document.find("preserve\">") + 10;
  const size_t number = parse_number<size_t>(document.substr(start, document.find(' ', start) - start)).value();
  EXPECT_NE(document.find(">" + numbered_line(number) + "<"), document.npos);
  return number;
}

/// Each polish rewrites the opened file's one paragraph with the number, as a tracked change, into another file.
void polish_word_document(Session& session, size_t number) {
  if (!is_file(session.workspace / "thesis.docx")) write_bytes(session.workspace / "thesis.docx", original_thesis());
  const Json revision = Json::object({{"pIndex", 0},
                                      {"original", numbered_line(0)},
                                      {"revised", numbered_line(number)},
                                      {"reason", fmt::format("round {}", number)}});
  session.call("docx_apply_polish", {{"filePath", session.workspace / "thesis.docx"},
                                     {"outputPath", session.workspace / "polished.docx"},
                                     {"mode", "track_changes"},
                                     {"revisions", Json::array({revision})}});
}

size_t count_word_polishes(Session& session) {
  EXPECT_TRUE(read_bytes(session.workspace / "thesis.docx") == original_thesis()) << "the opened file is untouched";
  const std::string package = read_bytes(session.workspace / "polished.docx");
  const ZipReader archive(package);
  std::string comments;
  archive.read(*archive.find("word/comments.xml"), [&](std::string_view piece) { comments += piece; });
  const size_t start = comments.find("round ") + 6;
  const size_t number = parse_number<size_t>(comments.substr(start, comments.find('<', start) - start)).value();
  std::string document;
  archive.read(*archive.find("word/document.xml"), [&](std::string_view piece) { document += piece; });
  EXPECT_NE(document.find(">" + numbered_line(number) + "<"), document.npos);
  return number;
}

/// A chart of bars with its number in its title, large enough that drawing it takes a while.
std::string numbered_figure(size_t number) {
  std::string bars;
  for (size_t bar = 0; bar < 400; ++bar) {
    bars += fmt::format(R"(<rect x="{}" y="{}" width="1.5" height="{}" fill="#{:06x}"/>)", bar * 2, 300 - bar % 97,
                        bar % 97 + 1, bar * 40'503 % 0xffffff);
  }
  return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="300"><title>{}</title>{})"
                     R"(<text x="20" y="40" font-size="24">Series {}</text></svg>)",
                     number, bars, number);
}

void export_figure(Session& session, size_t number) {
  session.call_tool("nerith_convert_svg", {{"svg_markup", numbered_figure(number)}, {"output_name", "chart"}});
}

/// Counts by the SVG, and expects the drawings beside it whole.
size_t count_figure_exports(Session& session) {
  const Path figures = session.workspace / "figures";
  const std::string svg = read_bytes(figures / "chart.svg");
  const size_t start = svg.find("<title>") + 7;
  const size_t number = parse_number<size_t>(svg.substr(start, svg.find('<', start) - start)).value();
  EXPECT_EQ(svg, numbered_figure(number));
  const std::string pdf = read_bytes(figures / "chart.pdf");
  EXPECT_TRUE(pdf.starts_with("%PDF-") && trim_end(pdf, "\r\n").ends_with("%%EOF"));
  const std::string png = read_bytes(figures / "chart.png");
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n") && png.ends_with(std::string_view("IEND\xae\x42\x60\x82", 8)));
  return number;
}

/// The deck's one slide carries the number, and each export makes the presentation afresh.
void export_deck(Session& session, size_t number) {
  fs::write_file_creating_parents(
      session.workspace / "ppt-decks/talk/svg_output/slide_01.svg",
      fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"><rect width="1280" )"
                  R"(height="720" fill="#F8FAFC"/><text x="80" y="300" font-size="56" fill="#0F172A">Series {}</text>)"
                  R"(</svg>)",
                  number));
  const Json exported = session.call(
      "ppt_engine_export_pptx", {{"workspaceDir", session.workspace}, {"deckDir", "ppt-decks/talk"}, {"force", true}});
  if (exported["status"] != "ok") fail("{}", exported.dump());
  // The file that a killed export left is removed by the next one.
  EXPECT_THAT(test::files_in(session.workspace / "ppt-decks/talk/output"), testing::ElementsAre("deck.pptx"));
}

size_t count_deck_exports(Session& session) {
  const Path output = session.workspace / "ppt-decks/talk/output";
  EXPECT_THAT(test::files_in(output), testing::Contains("deck.pptx"));
  const std::string package = read_bytes(output / "deck.pptx");
  const ZipReader archive(package);
  std::string slide;
  archive.read(*archive.find("ppt/slides/slide1.xml"), [&](std::string_view piece) { slide += piece; });
  const size_t start = slide.find("Series ") + 7;
  return parse_number<size_t>(slide.substr(start, slide.find('<', start) - start)).value();
}

constexpr Work kWork[] = {
    {"FileSaves", save_file, count_file_saves},
    {"ReferenceImports", import_references, count_reference_imports},
    {"PdfImports", import_pdf, count_pdf_imports},
    {"VersionSaves", save_version, count_versions},
    {"LedgerWrites", record_claim, count_claims},
    {"WordSaves", save_word_document, count_word_saves},
    {"WordPolishes", polish_word_document, count_word_polishes},
    {"FigureExports", export_figure, count_figure_exports},
    {"DeckExports", export_deck, count_deck_exports, "paper/ppt-decks/talk/validation/svg_quality_report.json"},
};

class Durability : public testing::TestWithParam<Work> {
 protected:
  Durability() {
    test::put_files(workspace, {{"main.tex", test::article("\\includegraphics{figure.pdf}")},
                                {"figure.pdf", "%PDF-1.4\n" + numbered_text(0)}});
    session.emplace(workspace);
  }

  void write_next() {
    GetParam().write(*session, acknowledged + 1);
    ++acknowledged;
  }

  size_t count_stored() { return GetParam().count_stored(*session); }

  test::TempProfile profile;
  const Path workspace = profile.home() / "paper";
  std::optional<Session> session;
  size_t acknowledged = 0;
};

/// The moments of the kills are random; a failure names its seed, and ORVANTA_FAULT_SEED gives it back.
uint64_t kill_seed() {
  if (const char* given = std::getenv("ORVANTA_FAULT_SEED")) return std::stoull(given);
  return std::random_device()();
}

TEST_P(Durability, AKillLosesNothingThatWasAcknowledged) {
  const uint64_t seed = kill_seed();
  SCOPED_TRACE(fmt::format("ORVANTA_FAULT_SEED={}", seed));
  std::mt19937_64 random(seed);
  for (size_t round = 0; round < kKills; ++round) {
    // The first write opens what is needed; the second says how long one takes on this machine.
    write_next();
    const auto start = Clock::now();
    write_next();
    const auto delay = (Clock::now() - start) * std::uniform_real_distribution(0.0, 2.0)(random);
    std::jthread killer([&] {
      std::this_thread::sleep_for(delay);
      kill(session->process().pid(), SIGKILL);
    });
    while (if_possible([&] { write_next(); })) continue;
    killer.join();
    ASSERT_EQ(session->process().wait().signal, SIGKILL);

    session.emplace(workspace);
    const size_t stored = count_stored();
    ASSERT_THAT(stored, testing::AnyOf(acknowledged, acknowledged + 1));
    acknowledged = stored;
  }
}

TEST_P(Durability, AFullDiskIsReportedAndLeavesNothingBehind) {
  write_next();
  const auto files_left = [&] {
    test::Texts files = test::files_in(profile.home());
    if (GetParam().refreshed) std::erase(files, GetParam().refreshed);
    return files;
  };
  const test::Texts files = files_left();

  // Each attempt gets a little further than the one before, until one succeeds.
  size_t refusals = 0;
  for (rlim_t room = 0; acknowledged == 1; room += room / 4 + 1'000) {
    ASSERT_LT(room, 100'000'000);
    session->leave_room(room);
    const std::string error = test::error_of([&] { write_next(); });
    if (acknowledged == 1) {
      ++refusals;
      // The converter's Python words the error its own way.
      EXPECT_THAT(error, testing::AnyOf(testing::HasSubstr(os_error_text(EFBIG)), testing::HasSubstr("disk I/O error"),
                                        testing::HasSubstr("[Errno 27] File too large")));
      ASSERT_EQ(files_left(), files) << "with room for " << room;
    }
    ASSERT_EQ(count_stored(), acknowledged) << "with room for " << room;
  }
  EXPECT_GT(refusals, 1);

  session.emplace(workspace);
  EXPECT_EQ(count_stored(), acknowledged);
}

INSTANTIATE_TEST_SUITE_P(, Durability, testing::ValuesIn(kWork));

/// Installs of a domain pack, each again from the start, cut short by a kill or a full disk: the pack is then whole or
/// listed as not installed, and the next install makes it whole.
class PackInstalls : public testing::Test {
 protected:
  PackInstalls() {
    create_dirs(workspace);
    session.emplace(workspace);
  }

  Json install() { return session->call("nerith_domain_pack_install", {{"packId", "bio-pack"}, {"force", true}}); }

  /// As the list says; a pack that it calls installed runs what the pack holds.
  bool installed() {
    const bool listed = session->call("nerith_domain_packs_list")[0]["installed"].get<bool>();
    if (listed) {
      EXPECT_EQ(test::output_of(app_data_dir() / "domain-packs/bio-pack/venv/bin/python",
                                {"-c", "import openpyxl, matplotlib; print(1)"}),
                "1\n");
    }
    return listed;
  }

  test::TempProfile profile;
  test::PackIndexEnvironment index;
  const Path workspace = profile.home() / "paper";
  std::optional<Session> session;
};

TEST_F(PackInstalls, AKillLeavesThePackWholeOrNotInstalled) {
  const uint64_t seed = kill_seed();
  SCOPED_TRACE(fmt::format("ORVANTA_FAULT_SEED={}", seed));
  std::mt19937_64 random(seed);
  const auto start = Clock::now();
  install();
  const auto one = Clock::now() - start;
  for (int round = 0; round < 4; ++round) {
    const auto delay = one * std::uniform_real_distribution(0.0, 1.2)(random);
    std::jthread killer([&] {
      std::this_thread::sleep_for(delay);
      kill(session->process().pid(), SIGKILL);
    });
    if_possible([&] { install(); });
    killer.join();
    ASSERT_EQ(session->process().wait().signal, SIGKILL);

    session.emplace(workspace);
    installed();
    EXPECT_EQ(install()["status"], "ready");
    EXPECT_TRUE(installed());
  }
}

TEST_F(PackInstalls, AFullDiskIsReportedAndTheNextInstallMendsIt) {
  install();
  // The limit holds for each file; with a few megabytes of room the install goes through.
  for (const rlim_t room : {0, 10'000, 100'000}) {
    session->leave_room(room);
    EXPECT_THAT(test::error_of([&] { install(); }), testing::HasSubstr("失败")) << room;
    EXPECT_FALSE(installed()) << room;
  }
  session.emplace(workspace);
  EXPECT_EQ(install()["status"], "ready");
  EXPECT_TRUE(installed());
}

// A domain pack's Python and what it started end with a killed core.
TEST_F(PackInstalls, ARunningScriptEndsWithAKilledCore) {
  install();
  const Path started = workspace / "started";
  const std::string code = fmt::format(
      "import subprocess, pathlib\nsubprocess.Popen(['sleep', '600'])\npathlib.Path('{}').touch()\n"
      "import time\ntime.sleep(600)\n",
      started);
  auto running = std::async(std::launch::async, [&] {
    return if_possible([&] {
      session->call_tool("nerith_run_domain_python", {{"pack_id", "bio-pack"}, {"python_code", code}});
    });
  });
  ASSERT_TRUE(test::eventually([&] { return is_file(started); }));
  const int core = session->process().pid();
  const auto marked = [core] {
    return test::output_of(
        "/bin/sh", {"-c", fmt::format("grep -lsz '^NERITH_PROCESS_TREE_{}=' /proc/[0-9]*/environ; true", core)});
  };
  EXPECT_THAT(marked(), testing::Not(testing::IsEmpty()));
  kill(core, SIGKILL);
  session->process().wait();
  EXPECT_TRUE(test::eventually([&] { return if_possible(marked).value_or("").empty(); }, 5s)) << marked();
  running.wait();
}

}  // namespace
}  // namespace orvanta
