/*
 * Times one plotting script twice, as a tool call through the app and as a process of the pack's
 * own Python, and reports both medians in one row. The pack is installed before either is timed,
 * because the second run takes its interpreter from the pack's virtual environment.
 */
#include "base/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "support/pack_index.h"
#include "support/report.h"
#include "support/tool_client.h"

namespace orvanta::bench {
namespace {

constexpr std::string_view kScript = R"(fig, ax = plt.subplots(figsize=(3.5, 2.6))
x = np.linspace(0, 10, 400)
for shift in range(4):
    ax.plot(x, np.sin(x + shift), label=f"phase {shift}")
ax.legend()
)";

/// The same drawing and the same three exports, written out by hand.
std::string by_hand(const Path& prefix) {
  // The script is an argument, so fmt leaves its braces alone. In the template, `{{ext}}` comes
  // out as `{ext}` for Python's f-string to fill, so a prefix of /p/by_hand saves /p/by_hand.pdf,
  // .svg and .png.
  return fmt::format(
      "import numpy as np\nimport pandas as pd\nimport matplotlib\nmatplotlib.use('Agg')\n"
      "import matplotlib.pyplot as plt\n{}\n"
      "for ext in ('pdf', 'svg', 'png'):\n"
      "    fig.savefig(f'{}.{{ext}}', dpi=600, bbox_inches='tight', facecolor='#ffffff')\n",
      kScript, prefix.native());
}

}  // namespace

void run_benchmarks() {
  const test::PackIndexEnvironment index;
  test::TestApp app;
  const Path root = app.open_project("paper");
  const test::ToolClient tools(app);
  app.call("nerith_domain_pack_install", {{"packId", "bio-pack"}});
  const Path python = app_data_dir() / "domain-packs/bio-pack/venv/bin/python";
  const Path script = test::put_file(root / "by_hand.py", by_hand(root / "by_hand"));
  const test::Args args = {
      {"pack_id", "bio-pack"}, {"python_code", kScript}, {"output_name", "waves"}, {"workspace_dir", root.native()}};
  report({.name = "nerith_run_domain_python, one figure in three formats",
          .ours = median_millis(5, [&] { tools.call("nerith_run_domain_python", args); }),
          .comparison = "the pack's Python on the same script",
          .theirs = median_millis(5, [&] { run_process({.program = python, .args = {script}, .cwd = root}); }),
          .target = 1.1});
}

}  // namespace orvanta::bench
