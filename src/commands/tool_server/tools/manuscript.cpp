/*
 * Compiles, prepares and checks the workspace's LaTeX manuscript for the agent, answering with
 * JSON text. A compile finds the main file, refuses unsuitable ones, copies the evidence
 * bibliography next to it, picks a compiler and saves the result as a paper version. The integrity
 * check runs its gates first and then appends chktex's hints, so trouble with chktex leaves the
 * gates' findings intact. A missing main file ends a compile with an error, but only leaves the
 * chktex step without hints.
 */
#include "base/text.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"
#include "commands/latex/toolchain.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/gates.h"
#include "commands/manuscript_checks/paths.h"
#include "commands/paper_versions/compile.h"
#include "commands/templates/formatting_copy.h"
#include "commands/tool_server/tools/tools.h"
#include "platform/process.h"

namespace orvanta::tool_server {
namespace {

using manuscript_checks::IntegrityIssue;

// A log of 5000 characters reaches the agent as its last 1800, where TeX usually reports what
// stopped it.
constexpr size_t kLogTailChars = 1800;
constexpr char kLookAtThePages[] =
    "编译成功。请调用 nerith_render_pdf_pages 渲染目标页面 PNG 并用 read（或 visual-critic）实看版式与图表标签，"
    "切勿仅凭 .tex 源码猜测版式。";
constexpr Duration kChktexTimeout = 8s;
constexpr size_t kMaxChktexHints = 10;

// A compiler that was asked for by name is returned as given; only "auto", or no argument, leads
// to detection.
std::string choose_compiler(const ToolCall& call, const Path& main_file) {
  const std::string asked = call.args.untrimmed_text("compiler").value_or("auto");
  if (asked != "auto") return asked;
  if (const auto automatic = paper_versions::automatic_compiler(call.workspace, main_file)) return *automatic;
  fail("本机未检测到 XeLaTeX / Tectonic / pdfLaTeX 编译器，请先在写作舱引导安装 TeX 引擎");
}

// `compiler` is what was requested and stands in when the result does not tell which one ran. The
// keys are the same for success and failure: a missing log, or the hint after a failed compile,
// becomes an empty value.
Json describe_compile(const paper_versions::CompileOutcome& outcome, const std::string& compiler) {
  const latex::LatexCompileResult& result = outcome.result;
  return Json::object({{"success", result.success},
                       {"compiler_used", result.compiler_used.value_or(compiler)},
                       {"pdf_path", result.pdf_path},
                       {"page_count", result.page_count},
                       {"error", result.error},
                       {"diagnostics", result.diagnostics},
                       {"warnings", result.warnings},
                       {"warning_summary", result.warning_summary},
                       {"log_tail", result.log ? last_chars(*result.log, kLogTailChars) : Json()},
                       {"paper_version", outcome.paper_version},
                       {"paper_version_error", outcome.paper_version_error},
                       {"hint", result.success ? kLookAtThePages : Json()}});
}

/// From "file:line:number:message".
std::optional<IntegrityIssue> parse_chktex_line(std::string_view line, const Path& root, const Path& folder) {
  const auto parts = split(trim(line), ":");
  if (parts.size() < 4) return std::nullopt;
  const std::string message = join(std::span(parts).subspan(3), ":");
  // chktex runs in the main file's folder and names files from there, so the name is joined to
  // that folder before it is made relative to the root.
  return IntegrityIssue{.severity = manuscript_checks::Severity::warning,
                        .code = fmt::format("CHKTEX_{}", parts[2]),
                        .message = fmt::format("chktex 提示: {}", trim(message)),
                        .file = manuscript_checks::make_relative_slash_path(root, folder / parts[0]),
                        .line = parse_number<uint64_t>(parts[1])};
}

/// Hints are a bonus: without the program, or when it fails, there are none.
std::vector<IntegrityIssue> run_chktex(const ToolCall& call) try {
  const Path root = call.resolve(".");
  const auto program = latex::detect_latex_toolchain("chktex");
  const auto main_file = latex::resolve_main_tex_file(root, call.args.untrimmed_text("main_file"));
  if (!program || !main_file) return {};
  const Path folder = main_file->parent_path();
  // Each -n mutes one warning number, and -f sets the output format. Its order of file, line,
  // number and message is what parse_chktex_line relies on, so the two must change together.
  const std::vector<std::string> args{"-q",   "-n1",  "-n3",           "-n8",
                                      "-n12", "-n13", "-n18",          "-n24",
                                      "-n36", "-f",   "%f:%l:%n:%m\n", as_file_argument(main_file->filename())};
  // The exit status is not consulted; whatever was printed is parsed. Passing on the call's stop
  // lets a cancelled call end the program early.
  const auto run =
      run_process(latex::tool_command(*program, args, folder), {.timeout = kChktexTimeout, .stop = call.stop()});
  // A run that was cut off gives no hints, even if it had already printed some.
  if (run.timed_out) return {};

  std::vector<IntegrityIssue> hints;
  for (std::string_view line : split_lines(run.out)) {
    if (const auto hint = parse_chktex_line(line, root, folder)) hints.push_back(*hint);
    // Lines that do not parse add nothing, so the limit counts hints and not lines of output.
    if (hints.size() == kMaxChktexHints) break;
  }
  return hints;
} catch (const Cancelled&) {
  // Cancelling is not a chktex failure: it has to reach the caller, or a stopped call would go on
  // to return a report.
  throw;
} catch (const Error&) {
  return {};
}

}  // namespace

std::string prepare_latex_format(const ToolCall& call) {
  const std::string main_file = templates::prepare_latex_format(call.workspace, call.args.untrimmed_text("main_file"),
                                                                call.args.untrimmed_text("template_file"));
  return Json::object({{"main_file", main_file}}).dump();
}

std::string compile_latex(const ToolCall& call) {
  const auto main_file = latex::resolve_main_tex_file(call.workspace, call.args.untrimmed_text("main_file"));
  if (!main_file) fail("当前工作区未找到可编译的 .tex 主文件，请先创建或编写论文 .tex 文件");
  fs::reject_paper_versions_path(*main_file);
  if (!is_valid_utf8(main_file->filename().native())) fail("无效的 TeX 文件名");
  // Made before the compile so that the run can see the copy, and after the checks above so that a
  // refused main file leaves no copy behind.
  manuscript_checks::copy_evidence_bibliography(call.workspace, main_file->parent_path());
  const std::string compiler = choose_compiler(call, *main_file);
  const auto outcome = paper_versions::compile_and_save_paper_version(call.app, call.workspace, *main_file, compiler,
                                                                      paper_versions::Starter::agent);
  return describe_compile(outcome, compiler).dump_pretty();
}

std::string run_integrity_gates(const ToolCall& call) {
  auto report = manuscript_checks::run_integrity_gates(call.workspace, call.args.untrimmed_text("main_file"));
  if (call.args.flag("include_chktex", true)) {
    const auto hints = run_chktex(call);
    report.issues.insert(report.issues.end(), hints.begin(), hints.end());
    // parse_chktex_line gives its hints warning severity, so this is the one count that must grow
    // along with the list.
    report.warning_count += hints.size();
  }
  return Json(report).dump_pretty();
}

}  // namespace orvanta::tool_server
