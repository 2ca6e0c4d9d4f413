#include "support/pack_index.h"

#include "base/environment.h"
#include "base/text.h"
#include "support/papers.h"

namespace orvanta::test {
namespace {

constexpr char kMakeIndex[] = R"(
import base64, hashlib, os, sys, zipfile
import matplotlib, numpy, pandas
root, names = sys.argv[1], sys.argv[2:]
site = sorted({os.path.dirname(os.path.dirname(m.__file__)) for m in (numpy, pandas, matplotlib)})
def digest(text):
    return base64.urlsafe_b64encode(hashlib.sha256(text.encode()).digest()).rstrip(b"=").decode()
for name in names:
    dist = name.replace("-", "_")
    info = f"{dist}-0.1.dist-info"
    files = {f"{info}/METADATA": f"Metadata-Version: 2.1\nName: {name}\nVersion: 0.1\n",
             f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: tests\nRoot-Is-Purelib: true\nTag: py3-none-any\n"}
    if name == "numpy":
        files["system_science.pth"] = "\n".join(site) + "\n"
    lines = [f"{path},sha256={digest(text)},{len(text.encode())}" for path, text in files.items()]
    files[f"{info}/RECORD"] = "\n".join(lines + [f"{info}/RECORD,,"]) + "\n"
    folder = os.path.join(root, "simple", name)
    os.makedirs(folder)
    with zipfile.ZipFile(os.path.join(folder, f"{dist}-0.1-py3-none-any.whl"), "w") as wheel:
        for path, text in files.items():
            wheel.writestr(path, text)
)";

constexpr std::string_view kPackages[] = {
    "matplotlib", "numpy",  "pandas",      "scipy",     "biopython",    "pycirclize", "upsetplot", "matplotlib-venn",
    "rdkit",      "pillow", "statsmodels", "lifelines", "scikit-learn", "seaborn",    "networkx",  "openpyxl"};

}  // namespace

PackIndex::PackIndex() {
  Texts args = {"-c", kMakeIndex, folder_.path()};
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
