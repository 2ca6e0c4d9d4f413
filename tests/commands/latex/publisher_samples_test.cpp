// The publishers' own samples from the TeX documentation tree, compiled the way a user compiles them: whatever the
// log says must point into the sample's own files, and a clean sample must pass the integrity gates.
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/text.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;

/// Where this TeX installation keeps the documentation of its LaTeX packages.
Path latex_documentation() {
  return Path(std::string(trim(output_of("kpsewhich", {"-var-value", "TEXMFDIST"})))) / "doc/latex";
}

struct Sample {
  const char* name;
  /// Below the documentation tree; its files are copied, and those that come compressed are unpacked.
  const char* folder;
  const char* main_file;
  const char* engine;
};

void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.name; }

const Sample kSamples[] = {
    {"ieeetran", "ieeetran", "bare_conf.tex", "pdflatex"},
    {"acmart", "acmart/samples", "sample-sigconf.tex", "pdflatex"},
    {"acmart_small", "acmart/samples", "sample-acmsmall.tex", "pdflatex"},
    {"acmart_biblatex", "acmart/samples", "sample-sigconf-biblatex.tex", "pdflatex"},
    {"ieeetran_journal", "ieeetran", "bare_jrnl.tex", "pdflatex"},
    {"ieeetran_adv", "ieeetran", "bare_adv.tex", "lualatex"},
    {"elsarticle_harv", "elsarticle", "elsarticle-template-harv.tex", "pdflatex"},
    {"revtex_aip", "revtex/sample/aip", "aipsamp.tex", "pdflatex"},
    {"elsarticle", "elsarticle", "elsarticle-template-num.tex", "pdflatex"},
    {"revtex", "revtex/sample/aps", "apssamp.tex", "pdflatex"},
    {"llncs", "llncsconf/example", "example.tex", "pdflatex"},
    {"amsart", "amsrefs", "cite-xb.tex", "pdflatex"},
    {"beamer", "beamer-verona", "beamer-verona-default.tex", "pdflatex"},
    {"ctex", "zhlineskip", "zhlineskip-test.tex", "xelatex"},
    // The class demands XeLaTeX, which the compile turns to by itself.
    {"thuthesis", "thuthesis", "thuthesis-example.tex", "pdflatex"},
};

void copy_sample(const Path& folder, const Path& root) {
  output_of("cp", {"-R", folder.native() + "/.", root});
  output_of("find", {root, "-name", "*.gz", "-exec", "gzip", "-d", "{}", "+"});
}

/// A warning is placed where the user can open it: a file of the sample, named relative to it.
bool is_in_sample(const Json& warning, const Path& root) {
  if (!warning["file"].is_string()) return false;
  const Path file = warning["file"].text();
  return file.is_relative() && is_file(root / file);
}

class PublisherSample : public TestWithParam<Sample> {
 protected:
  TestApp app;
};

TEST_P(PublisherSample, CompilesWithEveryWarningOnItsOwnFilesAndPassesTheGates) {
  const Sample& sample = GetParam();
  const Path folder = latex_documentation() / sample.folder;
  ASSERT_TRUE(is_dir(folder)) << "the TeX documentation lacks " << sample.folder << "; scripts/setup installs it";
  const Path root = app.open_project(sample.name);
  copy_sample(folder, root);

  const Json result =
      app.call("latex_compile",
               {{"directory", "."}, {"compiler", sample.engine}, {"mainFile", sample.main_file}, {"args", Texts{}}});
  ASSERT_EQ(result["success"], true) << result["error"];
  EXPECT_EQ(result["diagnostics"], Json::array());
  Texts misplaced;
  const std::vector<Json> warnings = result["warnings"].items();
  for (const Json& warning : warnings) {
    if (!is_in_sample(warning, root)) misplaced.push_back(warning.dump());
  }
  std::cout << fmt::format("{}: {} of {} warnings name a file of the sample\n", sample.name,
                           warnings.size() - misplaced.size(), warnings.size());
  EXPECT_THAT(misplaced, IsEmpty());

  const Json gates =
      app.call("opencode_run_integrity_gates", {{"workspaceDir", root}, {"sessionMainFile", sample.main_file}});
  Texts blocking;
  for (const Json& issue : gates["issues"].items()) {
    if (issue["severity"] == "blocking") blocking.push_back(issue.dump());
  }
  EXPECT_THAT(blocking, IsEmpty());
  EXPECT_EQ(gates["passed"], true);
}

INSTANTIATE_TEST_SUITE_P(TexLive, PublisherSample, ValuesIn(kSamples),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta::test
