/*
 * Turns TikZ code into a cropped vector PDF under figures/, with PNG and TIFF previews where they
 * can be made. compile_tikz drives the steps in order: read the source, build one whole document,
 * save it under scripts/, choose an engine, compile in a temporary folder, copy the PDF out and
 * draw the previews from the copy. One output name runs through all of these files, so a second
 * call with the same name replaces the first one's results. Bad input, a missing engine, a timeout
 * or a cancel throws, while a compile that ends without a good PDF comes back as a result with
 * diagnostics.
 */
#include "commands/figures/tikz.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/figures/arguments.h"
#include "commands/figures/export.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/latex/log/errors.h"
#include "commands/latex/toolchain.h"

namespace orvanta::figures {
namespace {

constexpr std::string_view kDefaultLibraries[] = {"arrows.meta", "positioning", "shapes.geometric", "shapes.multipart",
                                                  "calc",        "fit",         "backgrounds"};
// Seeds the duplicate check in package_lines, in lower case to match it. The first four are loaded
// by standalone_tikz_document itself. xecjk is held back even when cjk is false, so the cjk option
// alone decides on that package.
constexpr std::string_view kFixedPackages[] = {"amsmath", "amssymb", "xcolor", "tikz", "xecjk"};
// Code holding one of these is placed in the document as it is, without a tikzpicture around it.
constexpr std::string_view kPictureOpenings[] = {"\\begin{tikzpicture}", "\\begin{quantikz}", "\\begin{circuitikz}",
                                                 "\\chemfig"};
// The first engine found wins. The xeCJK line added for Chinese text needs an engine based on
// XeTeX, so putting pdflatex ahead of xelatex would break such drawings where both are installed.
constexpr std::string_view kEngineOrder[] = {"xelatex", "pdflatex", "lualatex", "tectonic"};
// Tectonic cannot be asked for by name: such a request falls through to kEngineOrder, where it
// stands last.
constexpr std::string_view kChoosableEngines[] = {"pdflatex", "lualatex", "xelatex"};
// Each limit holds for one process, so a call that also exports TIFF may spend 45 + 20 + 25 = 90
// seconds in these three.
constexpr Duration kCompileLimit = 45s;
constexpr Duration kPreviewLimit = 20s;
constexpr Duration kTiffLimit = 25s;
constexpr size_t kLogTailChars = 1400;
constexpr char kFallbackName[] = "fig_tikz";
constexpr char kShellEscapeRefused[] = "安全护栏：standalone TikZ 源码不允许包含 \\write18";

/// 1 to 40 bytes of ASCII letters, digits, "-", "." and "_"; options, braces and lists never reach the preamble.
std::optional<std::string> accepted_name(std::string_view name) {
  name = trim(name);
  if (name.empty() || name.size() > 40) return std::nullopt;
  for (const char c : name) {
    if (!is_ascii_alnum(c) && c != '-' && c != '.' && c != '_') return std::nullopt;
  }
  return std::string(name);
}

// Refused names and repeats are skipped silently. Repeats are found without regard to case, but
// the first spelling is the one written: "Siunitx" followed by "siunitx" gives one line with
// "Siunitx".
std::vector<std::string> package_lines(const TikzDocument& document) {
  std::vector<std::string> seen(std::begin(kFixedPackages), std::end(kFixedPackages));
  // Held back only when the document loads pgfplots itself; otherwise a request for it gets an
  // ordinary line.
  if (document.pgfplots) seen.emplace_back("pgfplots");
  std::vector<std::string> lines;
  for (const std::string& package : document.packages) {
    const auto name = accepted_name(package);
    if (!name || is_one_of(ascii_lower(*name), seen)) continue;
    seen.push_back(ascii_lower(*name));
    lines.push_back(fmt::format("\\usepackage{{{}}}", *name));
  }
  return lines;
}

// A given list replaces the default set instead of adding to it, so a caller who names one library
// has to name the others it needs too.
std::optional<std::string> library_line(const TikzDocument& document) {
  std::vector<std::string> names;
  if (!document.libraries) {
    names.assign(std::begin(kDefaultLibraries), std::end(kDefaultLibraries));
  } else {
    for (const std::string& library : *document.libraries) {
      if (auto name = accepted_name(library)) names.push_back(std::move(*name));
    }
  }
  if (names.empty()) return std::nullopt;
  return fmt::format("\\usetikzlibrary{{{}}}", join(names, ","));
}

struct Source {
  std::string code;
  // The output name when the arguments give none.
  std::string default_name;
};

// Inline code wins when both arguments are given, and tex_path is then not looked at.
Source read_source(const Path& workspace, const Json& arguments) {
  if (auto code = text_argument(arguments, "tikz_code")) return {std::move(*code), kFallbackName};
  const auto relative = text_argument(arguments, "tex_path");
  if (!relative) fail("请提供 tikz_code（内联 TikZ/pgfplots/quantikz 代码）或 tex_path");
  const Path file = resolve_workspace_relative(workspace, *relative);
  if (!is_file(file)) fail("TikZ 源码文件不存在: {}", *relative);
  std::string code = attempt("读取 TikZ 文件失败: ", [&] { return read_text(file); });
  const std::string stem = file.stem().native();
  // A file "drawings/net.tex" gives the name "net". A stem that is not UTF-8 is replaced, since
  // the name goes into JSON text.
  return {std::move(code), stem.empty() || !is_valid_utf8(stem) ? kFallbackName : stem};
}

TikzDocument document_options(std::string code, const Json& arguments) {
  TikzDocument document{.code = std::move(code), .packages = string_items(arguments, "packages")};
  // An empty list counts as none given and keeps the default set, unlike a list whose names are
  // all refused.
  if (auto libraries = string_items(arguments, "tikz_libraries"); !libraries.empty()) {
    document.libraries = std::move(libraries);
  }
  // Reads document.code because the parameter was moved from above. An explicit flag beats the
  // detection in both directions, here and for cjk.
  document.pgfplots = tikz_needs_pgfplots(arguments["pgfplots"].as_bool(), document.code);
  document.cjk = arguments["cjk"].as_bool().value_or(has_cjk_ideograph(document.code));
  document.border_pt = std::clamp(number_argument(arguments, "border_pt").value_or(4.0), 0.0, 36.0);
  document.preamble_extra = arguments["preamble_extra"].as_string().value_or("");
  return document;
}

struct Engine {
  std::string name;
  Path program;
};

// A chosen engine that is not installed is no error: the search goes on in the usual order, and
// compiler_used in the result tells which one ran.
Engine choose_engine(const Json& arguments) {
  const std::string asked = ascii_lower(arguments["compiler"].as_string().value_or("auto"));
  if (is_one_of(asked, kChoosableEngines)) {
    if (const auto program = latex::detect_latex_toolchain(asked)) return {asked, *program};
  }
  for (const std::string_view name : kEngineOrder) {
    if (const auto program = latex::detect_latex_toolchain(name)) return {std::string(name), *program};
  }
  fail(
      "本机未检测到 XeLaTeX / pdfLaTeX / LuaLaTeX / Tectonic，无法编译 standalone TikZ。可改用 nerith_render_diagram "
      "(svg/mermaid)。");
}

/// A name that begins with "-" would be read as an option.
std::string file_argument(const std::string& name) {
  const std::string file = name + ".tex";
  // A name "-a" is passed as "./-a.tex"; the engine still calls its output "-a.pdf", which is
  // where run_engine looks.
  return file.starts_with('-') ? "./" + file : file;
}

// Tectonic takes the file alone, as it has a command line of its own. For the others, nonstopmode
// keeps an error from waiting for keyboard input until the time limit, and -no-shell-escape stops
// the document from starting programs.
std::vector<std::string> engine_args(const Engine& engine, const std::string& name) {
  if (engine.name == "tectonic") return {file_argument(name)};
  return {"-interaction=nonstopmode", "-file-line-error", "-no-shell-escape", file_argument(name)};
}

struct CompileRun {
  bool produced_pdf = false;
  std::string log;
};

CompileRun run_engine(const Engine& engine, const Path& folder, const std::string& name, std::stop_token stop) {
  const ProcessResult result = attempt(fmt::format("启动 {} 失败: ", engine.name), [&] {
    return run_process(latex::tool_command(engine.program, engine_args(engine, name), folder),
                       {.timeout = kCompileLimit, .stop = stop});
  });
  // A timeout and a cancel leave by exception, so neither is mistaken for a fault in the drawing
  // and sent to the log parser.
  if (result.timed_out) fail("TikZ 编译超时 ({}s)，请检查是否缺少宏包或存在死循环", kCompileLimit.count());
  if (result.stopped) throw Cancelled();
  auto log = if_possible([&] { return read_text(folder / (name + ".log")); });
  // Covers a run without a readable log file, such as Tectonic's, which is not asked to keep one;
  // the console output then stands in for it.
  if (!log) log = to_valid_utf8(result.out) + "\n" + to_valid_utf8(result.err);
  // Both tests are needed: in nonstopmode an engine can write a PDF despite errors, and then only
  // its exit status tells.
  return {result.success() && is_file(folder / (name + ".pdf")), std::move(*log)};
}

// diagnostics is a pair by position, first the list of entries and then the summary. The log tail
// goes along for errors that the parser does not recognise.
Json failure_result(const Engine& engine, const CompileRun& run, const std::string& script) {
  const latex::LatexErrorReport report = latex::parse_latex_log_errors(run.log);
  return Json::object(
      {{"compiler_used", engine.name},
       {"diagnostics", Json::array({Json(report.diagnostics), report.error_summary})},
       {"hint", "TikZ 编译失败。请根据 diagnostics 修复 scripts/ 中源码后重新调用 nerith_compile_tikz。"},
       {"log_tail", std::string(last_chars(run.log, kLogTailChars))},
       {"saved_script", script},
       {"success", false}});
}

// A failed start, a timeout and a bad exit status all come out as false, so a preview problem does
// not undo a finished PDF.
bool run_pdftoppm(const Path& program, std::vector<std::string> args, Duration limit, std::stop_token stop) {
  const auto result = if_possible(
      [&] { return run_process(latex::tool_command(program, std::move(args)), {.timeout = limit, .stop = stop}); });
  return result && !result->timed_out && result->success();
}

// Null means that the file was not made; success_hint and success_result test for it.
struct Previews {
  Json png_path;
  Json tiff_path;
};

/// Preview files are a help, not the figure: when pdftoppm is missing or fails, they are simply absent.
Previews make_previews(const Path& workspace, const std::string& name, uint64_t dpi, bool tiff, std::stop_token stop) {
  Previews previews;
  const auto program = latex::detect_latex_toolchain("pdftoppm");
  if (!program) return previews;
  // With -singlefile, pdftoppm adds just the extension to the prefix and no page number, so
  // "figures/net" becomes "figures/net.png".
  const Path pdf = workspace / "figures" / (name + ".pdf"), prefix = workspace / "figures" / name;
  const std::string resolution = std::to_string(dpi);
  if (run_pdftoppm(*program, {"-png", "-r", resolution, "-singlefile", pdf, prefix}, kPreviewLimit, stop) &&
      is_file(workspace / "figures" / (name + ".png"))) {
    previews.png_path = "figures/" + name + ".png";
  }
  // Tried whether or not the PNG worked.
  if (tiff && run_pdftoppm(*program, {"-tiff", "-tiffcompression", "lzw", "-r", resolution, "-singlefile", pdf, prefix},
                           kTiffLimit, stop)) {
    // pdftoppm ends its TIFF files in ".tif", while the result reports ".tiff", hence the rename.
    const Path written = workspace / "figures" / (name + ".tif"), kept = workspace / "figures" / (name + ".tiff");
    if (is_file(written)) if_possible([&] { rename_replacing(written, kept); });
    if (is_file(kept)) previews.tiff_path = "figures/" + name + ".tiff";
  }
  return previews;
}

std::string success_hint(const std::string& pdf, const Json& png) {
  if (png.is_null()) {
    return fmt::format(
        "TikZ 编译成功 ({0})。本机未检测到 pdftoppm，可调用 nerith_render_pdf_pages(pdf_path='{0}') 生成预览 PNG "
        "后目视复查。",
        pdf);
  }
  return fmt::format(
      "TikZ 编译成功，已保存裁剪矢量 PDF ({0}) 与预览 PNG ({1})。请用 read（或 visual-critic）实看 {1} "
      "核对节点间距、箭头与公式标注。",
      pdf, png.text());
}

// A missing preview is left out of saved_figures but stays as null under its own key.
// latex_include_path climbs one level, so it suits a TeX file in a folder directly below the
// workspace.
Json success_result(const Engine& engine, uint64_t dpi, const std::string& name, const Previews& previews) {
  const std::string pdf = "figures/" + name + ".pdf";
  Json saved = Json::array({pdf});
  if (!previews.png_path.is_null()) saved.push_back(previews.png_path);
  if (!previews.tiff_path.is_null()) saved.push_back(previews.tiff_path);
  return Json::object({{"compiler_used", engine.name},
                       {"dpi", dpi},
                       {"engine", "tikz-standalone"},
                       {"hint", success_hint(pdf, previews.png_path)},
                       {"latex_include_path", "../" + pdf},
                       {"pdf_path", pdf},
                       {"png_path", previews.png_path},
                       {"saved_figures", std::move(saved)},
                       {"saved_script", "scripts/" + name + ".tex"},
                       {"success", true},
                       {"tiff_path", previews.tiff_path}});
}

// What is kept is the whole document, not the agent's fragment. Passed back as tex_path, it
// already has its \documentclass and so goes through unwrapped, by default under the same name.
std::string save_script(const Path& workspace, const std::string& name, const std::string& document) {
  attempt("创建 scripts/ 目录失败: ", [&] { create_dirs(workspace / "scripts"); });
  const std::string script = "scripts/" + name + ".tex";
  attempt(fmt::format("写入 {} 失败: ", script), [&] { fs::write_file_atomic(workspace / script, document); });
  return script;
}

uint64_t preview_dpi(const Json& arguments) {
  // Out of range goes to the nearer bound: 50 becomes 100 and 1200 becomes 600. This affects the
  // previews alone, as the PDF is vector.
  return std::clamp<uint64_t>(count_argument(arguments, "dpi").value_or(300), 100, 600);
}

}  // namespace

std::string standalone_tikz_document(const TikzDocument& document) {
  const std::string_view code = trim(document.code);
  // For a whole document the other fields have no effect: packages, libraries, border and extra
  // preamble are all ignored.
  if (contains(code, "\\documentclass")) return std::string(code);
  std::vector<std::string> lines{fmt::format("\\documentclass[border={:.1f}pt]{{standalone}}", document.border_pt),
                                 "\\usepackage{amsmath,amssymb}", "\\usepackage{xcolor}", "\\usepackage{tikz}"};
  if (document.cjk) lines.emplace_back("\\usepackage{xeCJK}");
  if (document.pgfplots) {
    lines.emplace_back("\\usepackage{pgfplots}");
    lines.emplace_back("\\pgfplotsset{compat=1.18}");
  }
  std::ranges::move(package_lines(document), std::back_inserter(lines));
  if (auto libraries = library_line(document)) lines.push_back(std::move(*libraries));
  if (!is_blank(document.preamble_extra)) lines.emplace_back(trim(document.preamble_extra));
  lines.emplace_back("\\begin{document}");
  // A bare "\node {A};" needs the picture around it, while code that opens its own would end up
  // with one picture nested in another.
  if (contains_any(code, kPictureOpenings)) {
    lines.emplace_back(code);
  } else {
    lines.insert(lines.end(), {"\\begin{tikzpicture}", std::string(code), "\\end{tikzpicture}"});
  }
  lines.emplace_back("\\end{document}");
  return join(lines, "\n") + "\n";
}

bool tikz_needs_pgfplots(std::optional<bool> flag, std::string_view code) {
  return flag.value_or(contains(code, "\\begin{axis}") || contains(code, "\\addplot"));
}

bool has_cjk_ideograph(std::string_view text) {
  for (size_t position = 0; position < text.size();) {
    // next_char moves position forward, which is why the loop has no step of its own.
    const char32_t c = next_char(text, position);
    // Kana and full-width punctuation lie outside this range, so text with only those does not
    // turn on xeCJK; the cjk argument can.
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  }
  return false;
}

Json compile_tikz(const std::string& workspace_dir, const Json& arguments, std::stop_token stop) {
  const Path workspace = fs::resolve_path_within_root(workspace_dir, workspace_dir);
  Source source = read_source(workspace, arguments);
  // Tested before anything is written, so a refused source leaves no script behind.
  if (contains(source.code, "\\write18")) fail("{}", kShellEscapeRefused);
  const std::string name =
      sanitize_output_name(text_argument(arguments, "output_name").value_or(source.default_name), kFallbackName);
  const std::string document = standalone_tikz_document(document_options(std::move(source.code), arguments));
  // The extra preamble line is the agent's too, and must not switch the shell on either.
  if (contains(document, "\\write18")) fail("{}", kShellEscapeRefused);
  // Saved before the engine is looked for, so the source is kept even when no engine is found or
  // the compile fails.
  const std::string script = save_script(workspace, name, document);
  const Engine engine = choose_engine(arguments);

  // The optional lets the folder be created inside attempt and still live until the function
  // returns, since the PDF is read from it below.
  std::optional<TempDir> folder;
  attempt("创建临时编译目录失败: ", [&] { folder.emplace("orvanta-tikz-"); });
  attempt("写入临时 TeX 失败: ", [&] { write_bytes(folder->path() / (name + ".tex"), document); });
  const CompileRun run = run_engine(engine, folder->path(), name, stop);
  // Returns before figures/ is touched, so a failed compile leaves an earlier PDF of the same name
  // in place.
  if (!run.produced_pdf) return failure_result(engine, run, script);

  attempt("创建 figures/ 目录失败: ", [&] { create_dirs(workspace / "figures"); });
  attempt("复制 TikZ PDF 失败: ", [&] {
    fs::write_file_atomic(workspace / "figures" / (name + ".pdf"), read_bytes(folder->path() / (name + ".pdf")));
  });
  const uint64_t dpi = preview_dpi(arguments);
  // Has to follow the copy, as make_previews reads the PDF from figures/ and not from the
  // temporary folder.
  const Previews previews = make_previews(workspace, name, dpi, flag_argument(arguments, "export_tiff"), stop);
  return success_result(engine, dpi, name, previews);
}

}  // namespace orvanta::figures
