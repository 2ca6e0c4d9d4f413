/*
 * Takes a compile from request to result. make_context settles the paths, engine_arguments builds
 * the command line from them, EngineRuns makes the passes, and make_result reads the findings out
 * of the last one. Refused requests leave as errors, while a failed engine run becomes a result
 * with an error text. Whoever calls run_latex_compile must already hold the build permit, as
 * latex_compile does.
 */
#include "commands/latex/compile/pipeline.h"

#include "base/files.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/latex/compile/engine_pass.h"
#include "commands/latex/compile/engine_policy.h"
#include "commands/latex/compile/output_stream.h"
#include "commands/latex/editor_files.h"
#include "commands/latex/log/errors.h"
#include "commands/latex/log/warnings.h"
#include "commands/latex/main_file.h"
#include "commands/latex/toolchain.h"

namespace orvanta::latex {
namespace {

constexpr size_t kMaxLogChars = 20'000;

// The engine is given `main_argument`, while the code here works with `main_file`. output()
// expects the engine's files next to the main file, which the output folder flag in
// engine_arguments ensures.
struct CompileContext {
  Path project_root;
  Path working_folder;
  bool refuse_hidden_inputs = false;
  /// Relative to the working folder.
  Path main_argument;
  Path main_file;

  Path output(const char* extension) const { return with_extension(main_file, extension); }
};

CompileContext make_context(const LatexCompileRequest& request) {
  const Path folder = fs::resolve_path_within_root(clean_path_argument(request.directory), request.project_root);
  if (!is_dir(folder)) fail("Compilation directory does not exist");
  const Path main_file = validate_tex_file_name(folder, request.main_file);
  if (!is_file(main_file)) fail("Main TeX file does not exist: {}", trim(request.main_file));

  // For `tex/main.tex` in /p, the engine runs in /p with the argument `tex/main.tex`, or by
  // default in /p/tex with `main.tex`. The dereference below relies on the main file lying under
  // the chosen folder.
  const Path working_folder = request.from_project_root ? folder : main_file.parent_path();
  const CompileContext context{request.project_root, working_folder, request.refuse_hidden_inputs,
                               *relative_to(main_file, working_folder), main_file};
  // The bare name counts even behind a folder, because latexmk hands it on to other tools.
  if (is_misread_by_tex(context.main_argument.native()) || is_misread_by_tex(main_file.filename().native())) {
    fail("Invalid main TeX filename");
  }
  fs::reject_paper_versions_path(main_file);
  // An output that is a link would have the engine write outside the folder.
  for (const char* extension : {"pdf", "log"}) fs::resolve_path_within_root(context.output(extension), folder);
  return context;
}

std::string_view output_folder_flag(std::string_view engine) {
  if (engine == "tectonic") return "--outdir";
  return engine == "latexmk" ? "-outdir" : "-output-directory";
}

/// Template packages and the copies made to reformat a paper into one hold other people's code.
bool holds_foreign_code(const CompileContext& context) {
  // Every part of the path counts, the file name included, so both `template-a/main.tex` and
  // `formatted-b.tex` match.
  const auto relative = relative_to(context.main_file, context.project_root);
  return std::ranges::any_of(relative.value_or(Path()), [](const Path& part) {
    return starts_with_any(part.native(), {"template-", "formatted-"});
  });
}

EngineArguments engine_arguments(const LatexCompileRequest& request, const CompileContext& context) {
  auto [engine, args] = build_engine_arguments(request.compiler, request.extra_args, request.custom_path);
  if (holds_foreign_code(context)) {
    if (engine != "tectonic" && !is_one_of("-no-shell-escape", args)) args.emplace_back("-no-shell-escape");
    // A latexmkrc is Perl, which latexmk would run before any TeX.
    if (engine == "latexmk") args.emplace_back("-norc");
  }
  // Without this latexmk may find everything up to date and write nothing, and a pass without a
  // fresh PDF counts as failed.
  if (engine == "latexmk") args.emplace_back("-g");
  // The engine would otherwise write into the working folder, where output() does not look. For
  // `tex/main.tex`, pdfLaTeX gets `-output-directory=tex`.
  if (context.main_argument.has_parent_path()) {
    args.push_back(fmt::format("{}={}", output_folder_flag(engine), context.main_argument.parent_path()));
  }
  args.push_back(context.main_argument);
  return {engine, args};
}

// A reference that is missing for good repeats its message in each pass, so run() answers with a
// single rerun and does not loop until this turns false.
bool asks_for_rerun(std::string_view log) {
  return contains_any(
      log, {"Rerun to get cross-references right", "Rerun to get outlines right", "Rerun to get citations correct",
            "Label(s) may have changed", "There were undefined references", "There were undefined citations"});
}

/// The one to four engine runs of a compile.
class EngineRuns {
 public:
  // `engine_` is declared before `label_`, which therefore copies a name that is already in place.
  // The context is held by reference and must outlive this object.
  EngineRuns(App& app, const CompileContext& context, EngineArguments arguments, std::stop_token stop)
      : app_(app),
        state_(app.state<LaTeXCompilationState>()),
        context_(context),
        args_(std::move(arguments.args)),
        engine_(std::move(arguments.engine)),
        label_(engine_),
        stop_(std::move(stop)) {}

  // A plain paper takes one pass, one that asks for a rerun two, and one with a bibliography
  // three. A first pass repeated with XeLaTeX adds one more.
  EnginePassOutcome run() {
    // Stamped before the first pass, so that a control file left by an earlier compile does not
    // call for Biber.
    const OutputFile biber_control(context_.main_file, "bcf");
    EnginePassOutcome outcome = run_first_pass();
    // These two repeat their passes themselves.
    if (!outcome.succeeded() || engine_ == "latexmk" || engine_ == "tectonic") return outcome;
    // The first pass after the tool reads the new bibliography and the second settles the
    // citations and references that it moved. Only the second one's outcome is reported.
    if (const auto tool = bibliography_tool(biber_control)) {
      run_bibliography(*tool);
      run_pass();
      return run_pass();
    }
    return asks_for_rerun(outcome.log) ? run_pass() : outcome;
  }

  const std::string& label() const { return label_; }

 private:
  EnginePassOutcome run_pass() {
    // Resolved for each pass, because `engine_` may have become XeLaTeX since the last one.
    CommandLine command = tool_command(resolve_engine_path(state_, engine_), args_, context_.working_folder);
    // TeX otherwise wraps at 79 bytes, in the middle of the file names and messages that are read from its log.
    command.env["max_print_line"] = "10000";
    if (context_.refuse_hidden_inputs) command.env["openin_any"] = "r";
    return run_engine_pass(app_, command, context_.main_file, stop_);
  }

  EnginePassOutcome run_first_pass() {
    // When XeLaTeX is missing the switch does nothing and pdfLaTeX runs after all.
    if (engine_ == "pdflatex" && state_.pdflatex_fallback) switch_to_xelatex("cached pdflatex fallback");
    EnginePassOutcome outcome = run_pass();
    // After the switch above `engine_` is no longer pdfLaTeX, so a failing XeLaTeX run ends here
    // and is not tried again.
    if (engine_ != "pdflatex" || outcome.succeeded()) return outcome;
    if (mentions_pdftex_map_failure(outcome)) {
      // Kept in the shared state, so later compiles start with XeLaTeX and skip the pass that
      // would fail.
      state_.pdflatex_fallback = true;
      return run_again_with_xelatex(std::move(outcome), "pdflatex pdftex.map fallback",
                                    "Detected MiKTeX pdftex.map I/O issue; switching automatically to XeLaTeX...");
    }
    // Unlike the font map, this is the document's own need, so the next compile tries pdfLaTeX again.
    if (demands_xetex(outcome)) {
      return run_again_with_xelatex(std::move(outcome), "document requires XeLaTeX",
                                    "The document requires XeLaTeX; compiling again with XeLaTeX...");
    }
    return outcome;
  }

  EnginePassOutcome run_again_with_xelatex(EnginePassOutcome outcome, std::string_view reason,
                                           std::string_view notice) {
    // Without XeLaTeX the caller gets pdfLaTeX's own outcome back, and with it the original
    // errors.
    if (!switch_to_xelatex(reason)) return outcome;
    emit_compile_output(app_, {.line = fmt::format("[Velmora Zelmar] {}", notice), .is_warning = true});
    return run_pass();
  }

  // Changes the engine for all later passes too. The arguments stay as they are, since base_flags
  // gives both engines the same ones.
  bool switch_to_xelatex(std::string_view reason) {
    if (!find_engine_path(state_, "xelatex")) return false;
    engine_ = "xelatex";
    label_ = fmt::format("xelatex ({})", reason);
    return true;
  }

  // A fresh `.bcf` decides for Biber. Otherwise `\bibdata{` in the `.aux` file asks for BibTeX,
  // and an unreadable `.aux` file means no bibliography. A tool that is not installed also yields
  // nothing, and run() goes on as if none were needed.
  std::optional<Path> bibliography_tool(const OutputFile& biber_control) {
    if (biber_control.is_fresh()) return find_engine_path(state_, "biber");
    const std::string aux = if_possible([&] { return read_bytes(context_.output("aux")); }).value_or("");
    return contains(aux, "\\bibdata{") ? find_engine_path(state_, "bibtex") : std::nullopt;
  }

  /// How it fares shows in the next pass, as undefined citations.
  void run_bibliography(const Path& tool) {
    // The tool gets `tex/main` for `tex/main.tex`, relative to the same working folder, and so
    // finds the files that the engine wrote there.
    const std::string job = with_extension(context_.main_argument, "");
    // Errors are dropped here, but a stop request is not lost: the next pass watches the same
    // token.
    if_possible([&] {
      run_process(tool_command(tool, {job}, context_.working_folder),
                  {.timeout = state_.limits.bibliography, .stop = stop_, .max_output_bytes = 0});
    });
  }

  App& app_;
  LaTeXCompilationState& state_;
  const CompileContext& context_;
  std::vector<std::string> args_;
  std::string engine_;
  std::string label_;
  std::stop_token stop_;
};

std::vector<LatexDiagnostic> with_project_paths(std::vector<LatexDiagnostic> findings, const CompileContext& context) {
  for (LatexDiagnostic& finding : findings) {
    if (!finding.file) continue;
    // From /p/tex, `../figs/a.tex` becomes /p/figs/a.tex and then `figs/a.tex` for a project in
    // /p. An absolute name replaces the working folder in the join. Files outside the project keep
    // the name from the log.
    const Path file = (context.working_folder / *finding.file).lexically_normal();
    if (const auto relative = relative_to(file, context.project_root)) finding.file = *relative;
  }
  return findings;
}

std::string combined_log(const EnginePassOutcome& outcome) {
  if (outcome.log.empty()) return outcome.output;
  if (is_blank(outcome.output)) return outcome.log;
  return fmt::format("{}\n\n--- .log ---\n{}", outcome.output, outcome.log);
}

std::optional<std::string> bounded_log(std::string_view log) {
  if (is_blank(log)) return std::nullopt;
  std::string_view tail = last_chars(log, kMaxLogChars);
  if (tail.size() == log.size()) return std::string(log);
  // The cut can fall inside a line, so the partial first line is dropped. A tail without any line
  // break is kept whole.
  if (const auto cut = split_once(tail, "\n")) tail = cut->second;
  return fmt::format("...[truncated earlier lines]...\n{}", tail);
}

// Parsed errors come first. An engine that exits with 0 but writes no PDF gets its own message, as
// "exit code 0" alone would read like success.
std::string failure_text(const EnginePassOutcome& outcome, const LatexErrorReport& errors) {
  if (!errors.diagnostics.empty()) return errors.error_summary;
  const std::string code = outcome.exit_code ? fmt::format("Some({})", *outcome.exit_code) : "None";
  if (outcome.exit_code == 0) return fmt::format("No fresh PDF was generated (exit code {})", code);
  return fmt::format("Compilation failed with exit code {}", code);
}

LatexCompileResult make_result(const EnginePassOutcome& outcome, const CompileContext& context, std::string label) {
  LatexErrorReport errors = parse_latex_log_errors(outcome.log);
  // The console also carries what helper programs print, such as a font generator that fails while the engine goes
  // on with another font; only a failed compile is looked for its errors there.
  if (errors.diagnostics.empty() && !outcome.succeeded()) errors = parse_latex_log_errors(outcome.output);
  const std::string log = combined_log(outcome);
  const LatexLogSummary summary = summarize_latex_log_warnings(log);

  // The errors are copied into the result, because failure_text still needs them further down.
  LatexCompileResult result{.success = outcome.succeeded(),
                            .exit_code = outcome.exit_code,
                            .compiler_used = std::move(label),
                            .log = bounded_log(log),
                            .diagnostics = with_project_paths(errors.diagnostics, context),
                            .warnings = with_project_paths(summary.warnings, context),
                            .page_count = summary.page_count};
  result.warning_summary = summarize_latex_log_warnings(outcome.log.empty() ? outcome.output : outcome.log);
  // The PDF path is set on success only, so an older PDF on disk is not presented as the product
  // of a failed compile.
  if (result.success) {
    result.pdf_path = context.output("pdf");
  } else {
    result.error = failure_text(outcome, errors);
  }
  return result;
}

}  // namespace

LatexCompileResult run_latex_compile(App& app, const LatexCompileRequest& request,
                                     const PaperBuildLock::Permit& permit) {
  const CompileContext context = make_context(request);
  EngineRuns runs(app, context, engine_arguments(request, context), permit.stop);
  const EnginePassOutcome outcome = runs.run();
  return make_result(outcome, context, runs.label());
}

LatexCompileResult latex_compile(App& app, fs::ProjectState& project, const std::string& directory,
                                 const std::string& compiler, const std::string& main_file,
                                 const std::vector<std::string>& args, const std::optional<std::string>& custom_path,
                                 std::optional<bool> from_project_root) {
  // Taken before any work and held until the function returns, which keeps a second compile out
  // for the whole run. Its stop token is the one that the passes watch.
  const auto permit =
      app.state<LaTeXCompilationState>().paper_build_lock.acquire("A LaTeX compilation is already running");
  // `refuse_hidden_inputs` is not given here and so stays false.
  const LatexCompileRequest request{latex_project_root(project),      directory, compiler, main_file, args, custom_path,
                                    from_project_root.value_or(false)};
  return run_latex_compile(app, request, permit);
}

}  // namespace orvanta::latex
