/*
 * Builds a folder of wheels with a Python script, then serves it with Python's own file server.
 * The script must finish before the server starts, and the constructor returns once the port is
 * known, which url() needs.
 */
#include "support/pack_index.h"

#include "base/environment.h"
#include "base/text.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

constexpr std::string_view kPackages[] = {
    "matplotlib", "numpy",  "pandas",      "scipy",     "biopython",    "pycirclize", "upsetplot", "matplotlib-venn",
    "rdkit",      "pillow", "statsmodels", "lifelines", "scikit-learn", "seaborn",    "networkx",  "openpyxl"};

}  // namespace

PackIndex::PackIndex() {
  Texts args = {ORVANTA_TEST_SUPPORT_DIR "/make_pack_index.py", folder_.path()};
  args.insert(args.end(), std::begin(kPackages), std::end(kPackages));
  output_of("/usr/bin/python3", args);
  server_.emplace(
      CommandLine{.program = "/usr/bin/python3",
                  .args = {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder_.path()}},
      Streams{.out = Stream::pipe()});
  std::string said;
  char block[512];
  while (!contains(said, ") ...")) said += server_->out.read_some(block);
  port_ = parse_number<int>(split(said.substr(said.find(" port ") + 6), " ")[0]).value();
}

/// The system's Python has venv and the scientific packages that the wheels point to.
PackIndexEnvironment::PackIndexEnvironment()
    : path("PATH", "/usr/bin:/bin:" + environment_variable("PATH").value_or("")) {}

}  // namespace orvanta::test
