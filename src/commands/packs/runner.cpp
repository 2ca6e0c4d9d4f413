/*
 * Runs a Python script from the agent inside a pack's environment and reports the figures it
 * produced. `run_domain_python` checks the arguments, makes sure the pack is installed, saves the
 * script in the workspace and starts a generated runner from a temporary folder. Figures are
 * recognised by comparing file stamps taken before and after the run, so the first stamps must be
 * taken before the process starts. The captured output is split into ordinary text and metadata
 * for the result. Errors end the call, but a failed TIFF export merely leaves the TIFF out.
 */
#include "commands/packs/runner.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/figures/export.h"
#include "commands/figures/theme.h"
#include "commands/fs/path_guard.h"
#include "commands/packs/installer.h"
#include "platform/process.h"
#include "shell/resources.h"

namespace orvanta::packs {
namespace {

constexpr Duration kScriptLimit = 90s;
// A line of standard output that begins with this carries JSON for the result and is kept out of
// the reported text.
constexpr std::string_view kMetaPrefix = "__NERITH_DOMAIN_META__=";
// The order matters: it becomes the order of `saved_figures`, and it is why a PDF is preferred to
// a PNG for LaTeX.
constexpr std::string_view kFigureExtensions[] = {"pdf", "png", "svg"};
/// The palettes that a script finds in `NERITH_PALETTES`, in this order.
constexpr std::string_view kPalettes[] = {"nerith", "okabe_ito", "nature",    "science",
                                          "cell",   "ieee",      "tol_muted", "viridis"};

struct RunRequest {
  std::string pack_id;
  std::string code;
  std::string name;
  bool export_tiff = false;
  std::optional<Path> data_file;
};

struct ScriptOutput {
  std::vector<std::string> lines;
  Json meta;
};

std::optional<std::string> text_argument(const Json& arguments, std::string_view key) {
  return non_blank(arguments[key].as_string());
}

// Without the argument there is no data file, which is not an error. Backslashes become slashes
// before the checks, so "..\x.csv" is refused just like "../x.csv". The test for two dots looks at
// the whole text, and so also refuses a name such as "a..b.csv".
std::optional<Path> resolve_data_file(const Path& root, const Json& arguments) {
  const auto given = text_argument(arguments, "data_file");
  if (!given) return std::nullopt;
  std::string relative = *given;
  std::ranges::replace(relative, '\\', '/');
  if (relative.starts_with('/') || contains(relative, "..") || contains(relative, '\0')) {
    fail("非法 data_file 路径: {}", *given);
  }
  const Path resolved = fs::resolve_path_within_root(root / relative, root);
  if (!is_file(resolved)) fail("数据文件不存在: {}", *given);
  return resolved;
}

// Everything is checked here, the data file included, before the caller installs a pack, so a bad
// request does not first cost a download.
RunRequest read_request(const Path& root, const Json& arguments) {
  RunRequest request;
  request.pack_id = text_argument(arguments, "pack_id").value_or("");
  if (request.pack_id.empty()) fail("缺少必填参数 pack_id");
  request.code = text_argument(arguments, "python_code").value_or("");
  if (request.code.empty()) fail("缺少必填参数 python_code");
  // The cleaned name serves both scripts/<name>.py and figures/<name>.*, so a later run with the
  // same name overwrites the earlier script.
  request.name =
      figures::sanitize_output_name(arguments["output_name"].as_string().value_or("fig_domain"), "fig_domain");
  request.export_tiff = arguments["export_tiff"].as_bool() == true;
  request.data_file = resolve_data_file(root, arguments);
  return request;
}

// JSON writes quotes, backslashes and line breaks in a form that Python reads the same way. The
// text a"b becomes "a\"b", and so cannot end the literal early.
std::string python_literal(const std::string& text) { return Json(text).dump(); }

std::string palettes_json() {
  std::vector<Json::Member> palettes;
  // The palettes are gathered as a list of members, which preserves their order.
  for (const std::string_view name : kPalettes) palettes.emplace_back(name, figures::palette_colors(name));
  return Json::record(std::move(palettes)).dump();
}

std::string runner_text(const Path& root, const RunRequest& request, const Path& script) {
  // The workspace's own theme is used if there is one, else the "nature" preset.
  const figures::FigureTheme theme = figures::load_figure_theme(root).value_or(figures::figure_theme_preset("nature"));
  std::string text(resource("packs/domain_runner.py"));
  // Palettes and theme are encoded twice: once as JSON, then as a Python string holding that JSON,
  // for the runner to parse. A missing data file becomes a bare None and not a string. The output
  // prefix has no extension, and must name the same place that `stamp_figures` looks at.
  const std::pair<std::string_view, std::string> slots[] = {
      {"@PALETTES_JSON@", python_literal(palettes_json())},
      {"@THEME_JSON@", python_literal(figures::serialize_figure_theme(theme).dump())},
      {"@DATA_FILE@", request.data_file ? python_literal(request.data_file->native()) : "None"},
      {"@USER_SCRIPT@", python_literal(script.native())},
      {"@OUT_PREFIX@", python_literal((root / "figures" / request.name).native())},
  };
  for (const auto& [slot, value] : slots) text = replace_all(text, slot, value);
  return text;
}

// The script is kept in the workspace and not in the temporary folder, so it survives a failed
// run, whose error message names its path.
Path save_script(const Path& root, const RunRequest& request) {
  attempt("创建 scripts/ 目录失败: ", [&] { create_dirs(root / "scripts"); });
  attempt("创建 figures/ 目录失败: ", [&] { create_dirs(root / "figures"); });
  const std::string relative = fmt::format("scripts/{}.py", request.name);
  attempt(fmt::format("保存 {} 失败: ", relative), [&] { write_bytes(root / relative, request.code + "\n"); });
  return root / relative;
}

ScriptOutput read_output(std::string_view out) {
  ScriptOutput output;
  const std::string text = to_valid_utf8(out);
  for (std::string_view line : split(text, "\n")) {
    line = without_trailing(line, "\r");
    if (const auto meta = strip_prefix(line, kMetaPrefix)) {
      // Metadata that does not parse is dropped without a trace in the text. If several lines
      // parse, the last one counts.
      if (auto parsed = Json::try_parse(*meta)) output.meta = std::move(*parsed);
    } else {
      output.lines.emplace_back(line);
    }
  }
  // Output that ends in a line break splits into a last, empty piece: "a\nb\n" gives "a", "b" and
  // "". Only that one piece is removed.
  if (!output.lines.empty() && output.lines.back().empty()) output.lines.pop_back();
  return output;
}

/// When each file was last written, so that what an earlier run left is not reported as this run's.
using Stamps = std::map<std::string, std::optional<FileInfo>>;

Stamps stamp_figures(const Path& root, const std::string& name) {
  Stamps stamps;
  for (const std::string_view extension : kFigureExtensions) {
    const std::string relative = fmt::format("figures/{}.{}", name, extension);
    // A file that does not exist yet still gets an entry, an empty one, so the later look-up with
    // `at` finds every key.
    stamps[relative] = try_file_info(root / relative);
  }
  return stamps;
}

std::vector<std::string> written_figures(const Path& root, const std::string& name, const Stamps& before) {
  std::vector<std::string> written;
  for (const std::string_view extension : kFigureExtensions) {
    const std::string relative = fmt::format("figures/{}.{}", name, extension);
    const auto now = try_file_info(root / relative);
    const auto& earlier = before.at(relative);
    if (!now || now->kind != FileKind::file) continue;
    // A file counts as written if it is new or if its time or size changed. The size helps where
    // the clock is too coarse: a file growing from 10 to 12 KB within one tick is still noticed.
    if (!earlier || earlier->modified != now->modified || earlier->size != now->size) written.push_back(relative);
  }
  return written;
}

std::optional<std::string> export_tiff(const Path& root, const std::string& name) {
  const std::string relative = fmt::format("figures/{}.tiff", name);
  // The TIFF is rendered from the SVG at 600 dpi. A renderer that returns no TIFF is made to fail
  // like any other error, so every failure ends as an empty result and the figures already made
  // are still reported.
  const bool written = if_possible([&] {
    const auto rendered =
        svg::render_svg_outputs(read_text(root / "figures" / (name + ".svg")), {.dpi = 600, .export_tiff = true});
    if (!rendered.tiff) fail("no TIFF");
    write_bytes(root / relative, *rendered.tiff);
  });
  return written ? std::optional(relative) : std::nullopt;
}

void check_run(const ProcessResult& result, const std::string& script) {
  if (result.timed_out) fail("学科包脚本执行超时 ({}s)", kScriptLimit / 1s);
  if (!result.success()) {
    // The end of the error text is kept because a Python traceback names the exception last.
    fail("学科包 Python 脚本执行报错（已保存源码到 {}）:\n{}", script, last_chars(to_valid_utf8(result.err), 1400));
  }
}

Json first_ending(const std::vector<std::string>& paths, std::initializer_list<std::string_view> endings) {
  // The order of the paths decides, not that of the endings. Asked for ".pdf" or ".png", it
  // returns the PDF because `written_figures` lists it first. With no match the result is null.
  for (const std::string& path : paths) {
    if (std::ranges::any_of(endings, [&](std::string_view ending) { return path.ends_with(ending); })) return path;
  }
  return nullptr;
}

Json result_of(const DomainPackSpec& spec, const RunRequest& request, const std::vector<std::string>& figures,
               const std::optional<std::string>& tiff, const ScriptOutput& output, std::string_view err) {
  const Json png = first_ending(figures, {".png"});
  // The include path is meant for a source one folder below the root, so figures/a.pdf becomes
  // ../figures/a.pdf.
  const Json vector_or_png = first_ending(figures, {".pdf", ".png"});
  // Without a metadata line `meta` is not an object, and the diagnostics are reported as null. The
  // pointer leads into `output`, which outlives its use here.
  const Json* diagnostics = output.meta.is_object() ? output.meta.find("layoutDiagnostics") : nullptr;
  return Json::object({
      {"status", "ok"},
      {"pack_id", spec.id},
      {"saved_script", fmt::format("scripts/{}.py", request.name)},
      {"saved_figures", figures},
      {"pdf_path", first_ending(figures, {".pdf"})},
      {"png_path", png},
      {"svg_path", first_ending(figures, {".svg"})},
      {"tiff_path", tiff ? Json(*tiff) : Json()},
      {"latex_include_path", vector_or_png.is_null() ? Json() : Json("../" + vector_or_png.text())},
      {"layout_diagnostics", diagnostics ? *diagnostics : Json()},
      {"stdout", std::string(first_chars(join(output.lines, "\n"), 2000))},
      {"stderr", std::string(first_chars(to_valid_utf8(err), 800))},
      {"hint", fmt::format("已在隔离学科包 {} 中完成绘图。请用 read（或 visual-critic）实看 {} 核对图面质量。", spec.id,
                           png.is_null() ? std::string("PNG") : png.text())},
  });
}

}  // namespace

Json run_domain_python(App& app, const Path& workspace, const Json& arguments) {
  const Path root = fs::resolve_path_within_root(workspace, workspace);
  const RunRequest request = read_request(root, arguments.is_object() ? arguments : Json::object());
  // An installed pack is reused, never forced anew. The pack's lock is released on return, so runs
  // in one pack can overlap.
  const InstalledDomainPack pack = install_domain_pack(app, request.pack_id, false);
  const Path script = save_script(root, request);
  const std::string relative_script = fmt::format("scripts/{}.py", request.name);

  // The optional lets the folder be created inside `attempt` and still live to the end of the
  // function, so the runner file stays in place during the run.
  std::optional<TempDir> folder;
  attempt("创建临时运行目录失败: ", [&] { folder.emplace("orvanta-domain-"); });
  const Path runner = folder->path() / "nerith_domain_runner.py";
  attempt("写入运行器失败: ", [&] { write_bytes(runner, runner_text(root, request, script)); });

  const Stamps before = stamp_figures(root, request.name);
  ProcessResult result;
  try {
    // The script's relative paths start at the workspace root. The Agg backend lets matplotlib
    // draw without a display, and the encoding setting makes Python write UTF-8 whatever the
    // locale, as `read_output` expects.
    result = run_process({.program = pack.python,
                          .args = {runner},
                          .cwd = root,
                          .env = {{"MPLBACKEND", "Agg"}, {"PYTHONIOENCODING", "utf-8"}}},
                         {.timeout = kScriptLimit});
  } catch (const OsError& cause) {
    fail("启动 {} 虚拟环境失败: {}", pack.spec->id, cause.what());
  }
  // A failed run ends here, even if it had already written some figures.
  check_run(result, relative_script);

  std::vector<std::string> figures = written_figures(root, request.name, before);
  std::optional<std::string> tiff;
  // The TIFF is made only if this run wrote the SVG; an older SVG under the same name would yield
  // an outdated picture.
  if (request.export_tiff && is_one_of(fmt::format("figures/{}.svg", request.name), figures)) {
    tiff = export_tiff(root, request.name);
    if (tiff) figures.push_back(*tiff);
  }
  return result_of(*pack.spec, request, figures, tiff, read_output(result.out), result.err);
}

}  // namespace orvanta::packs
