/*
 * Turns a deck into a .pptx by running a Python converter, and a .pptx template back into a deck.
 * An export travels as one ExportRun through the gate, the static check and the final check to the
 * conversion, each step reading what earlier ones stored in it. The order matters: the static
 * check also counts the charts and tables from which the conversion later picks its mode. A check
 * that stops the export returns a "blocked" result with its lines, while other failures end in
 * fail.
 */
#include "commands/slides/export.h"

#include <unistd.h>

#include <chrono>

#include <fmt/ranges.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/slides/checker.h"
#include "commands/slides/deck.h"
#include "commands/slides/events.h"
#include "commands/slides/gate.h"
#include "commands/slides/runtime.h"
#include "commands/slides/scan.h"
#include "platform/process_tree.h"

namespace orvanta::slides {
namespace {

using namespace std::chrono_literals;

// Keeps a summary short: six lines give the first four joined by " | ", two lines give both, since
// the minimum stops the range at the end of a shorter list.
std::string first_four(const std::vector<std::string>& lines) {
  std::vector<std::string> kept(lines.begin(),
                                lines.begin() + static_cast<ptrdiff_t>(std::min<size_t>(4, lines.size())));
  return fmt::format("{}", fmt::join(kept, " | "));
}

// The state of one export. The first five members are set when it is built; the round-trip flag,
// the slides and the two totals are filled in as the steps run, so a step may read them only after
// the one that sets them.
struct ExportRun {
  App& app;
  ResolvedDeckDir deck;
  Path skill;
  std::string python;
  EngineEvents events;
  bool roundtrip = false;
  DeckSlides slides;
  // Charts and tables that the scan counted as native, and below them the plain ones; a single
  // plain one turns the default native mode off.
  uint64_t native_ready = 0;
  uint64_t not_ready = 0;
};

// Ends an export at a check without throwing, so that the caller receives the lines to mend.
// `listed` says whether the slides had been read by then; if not, the slide count stays 0 and
// round-trip false, whatever the run holds.
PptExportResult blocked(const ExportRun& run, std::string summary, std::vector<std::string> lines, uint64_t count,
                        bool listed) {
  // Sent before the return below moves the summary away.
  run.events.send("error", summary);
  return {.status = "blocked",
          .deck_dir = run.deck.relative,
          .slide_count = listed ? run.slides.slides.size() : 0,
          .used_roundtrip = listed && run.roundtrip,
          .blocking_count = count,
          .flagged_blocking_slides = std::move(lines),
          .summary = std::move(summary)};
}

/// The blocking lines of the static check; the chart and table totals are counted whatever `force` says.
std::vector<std::string> static_check(ExportRun& run, bool force) {
  std::vector<std::string> lines;
  for (size_t n = 0; n < run.slides.slides.size(); ++n) {
    const Path& slide = run.slides.slides[n];
    // A slide that can't be read is passed over: it adds neither a line nor a count.
    const auto text = if_possible([&] { return read_text(slide); });
    if (!text) continue;
    const SlideSvgScan scan = scan_slide_svg(*text, slide, run.deck.path);
    // Counted ahead of the `force` exit, because export_checked needs both totals in a forced
    // export too.
    run.native_ready += scan.native_chart_table_count;
    run.not_ready += scan.plain_chart_table_count;
    if (force) continue;
    const std::string name = slide.has_filename() ? slide.filename().native() : "slide.svg";
    const auto add = [&](std::string_view what, const std::vector<std::string>& items) {
      // Slides are numbered from 1 with two digits: n = 2 gives "P03 (slide_03.svg): " and then
      // the items. An empty list adds no line.
      if (!items.empty()) lines.push_back(fmt::format("P{:02} ({}): {}{}", n + 1, name, what, fmt::join(items, ", ")));
    };
    add("断图（本地文件不存在）：", scan.broken_images);
    add("禁止使用外部在线图片链接：", scan.remote_images);
    // Written apart from `add`, which puts its items last, because here the advice follows the
    // list.
    if (!scan.raw_math.empty()) {
      lines.push_back(
          fmt::format("P{:02} ({}): 检测到未排版裸数学记号/LaTeX（{}），请用 <tspan "
                      "data-pptx-inline-formula=\"...\"> 或块级 formula 替换",
                      n + 1, name, fmt::join(scan.raw_math, ", ")));
    }
  }
  return lines;
}

// Tells whether the deck has slide notes, making them first if it can: with none present, but
// notes/total.md and the split script both there, the script gets 30 seconds to write them.
bool prepare_notes(const ExportRun& run) {
  if (count_slide_notes(run.deck.path) > 0) return true;
  const Path split = run.skill / "scripts/total_md_split.py";
  if (is_file(run.deck.path / "notes/total.md") && is_file(split)) {
    run_script(run.python, {split.native(), run.deck.path.native()}, 30s);
  }
  // The script's own outcome is not looked at; the second count decides, so a failed split means
  // an export without notes.
  return count_slide_notes(run.deck.path) > 0;
}

std::vector<std::string> converter_arguments(const ExportRun& run, const Path& output, const ExportOptions& options,
                                             bool notes, bool native) {
  // The output path has to stay at index 3, after the script, the deck and "-o", because convert
  // replaces args[3] with its temporary file.
  std::vector<std::string> args{(run.skill / "scripts/svg_to_pptx.py").native(), run.deck.path.native(), "-o",
                                output.native()};
  const bool spec_lock = is_file(run.deck.path / "spec_lock.md");
  // A round-trip export takes just the notes switch from this part; the slide folder, `force` and
  // native charts are not passed on.
  if (run.roundtrip) {
    args.push_back("--roundtrip");
    if (notes) args.push_back("--with-notes");
  } else {
    if (run.slides.folder != "svg_output") {
      args.push_back("-s");
      args.push_back(run.slides.folder);
    }
    // `force` wins over the quick mode, which is asked for when the slides come from svg_output
    // and the deck has no spec_lock.md.
    if (options.force)
      args.push_back("--enable-dangerous-nonconforming-svg-export");
    else if (run.slides.folder == "svg_output" && !spec_lock)
      args.push_back("--quick-generate");
    if (native) args.push_back("--native-charts-and-tables");
    // Notes are refused outright only for a deck with spec_lock.md; without that file and without
    // notes, neither switch is given.
    if (notes)
      args.push_back("--with-notes");
    else if (spec_lock)
      args.push_back("--no-notes");
  }
  // Applies to both modes. A blank language counts as none.
  if (options.lang && !is_blank(*options.lang)) {
    args.push_back("--primary-language");
    args.push_back(trimmed(*options.lang));
  }
  return args;
}

// The trimmed title from deck.json, or nothing when the file can't be read or parsed, isn't an
// object, or has a title that is missing, blank or no string.
std::optional<std::string> deck_title(const Path& deck) {
  const auto text = if_possible([&] { return read_text(deck / "deck.json"); });
  const auto settings = text ? Json::try_parse(*text) : std::nullopt;
  // Points into `settings`, which therefore has to live until the title has been copied out.
  const Json* title = settings && settings->is_object() ? settings->find("title") : nullptr;
  if (!title || !title->is_string() || is_blank(title->text())) return std::nullopt;
  return trimmed(title->text());
}

constexpr std::string_view kPartialEnding = ".partial.pptx";
constexpr std::string_view kConverterStart = ".export-";

/// The process that writes a file of the output folder, named in it: the core in ".<name>.<pid>-<random>.partial.pptx",
/// the converter in ".export-<pid>-<random>.pptx". Other files have none.
std::optional<std::string_view> writer_of(std::string_view name) {
  // ".deck.4242-a1b2c3.partial.pptx" gives "4242-a1b2c3", the part after the last dot of the stem;
  // ".export-77-x.pptx" gives "77-x.pptx"; "deck.pptx" gives nothing. The result is a view into
  // `name` and lives no longer than it.
  if (!name.ends_with(".pptx")) return std::nullopt;
  if (name.starts_with(kConverterStart)) return name.substr(kConverterStart.size());
  if (!name.starts_with('.') || !name.ends_with(kPartialEnding)) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - kPartialEnding.size());
  return stem.substr(stem.rfind('.') + 1);
}

/// A run that was killed left its partial files behind; the process id in each name says whether its run still goes.
void remove_abandoned_partials(const Path& folder) {
  // A folder that can't be listed counts as empty, so the clean-up doesn't stop an export.
  for (const DirEntry& entry : if_possible([&] { return list_dir(folder); }).value_or(std::vector<DirEntry>{})) {
    const auto writer = writer_of(entry.name);
    if (!writer) continue;
    // The number before the first hyphen: "4242-a1b2c3" gives 4242. A file whose number can't be
    // read is removed like one whose process has ended.
    const auto pid = parse_number<int>(writer->substr(0, writer->find('-')));
    if (!pid || !is_process_running(*pid)) if_possible([&] { remove_file(folder / entry.name); });
  }
}

/// The converter writes beside the output; only a file that this run wrote replaces the one already there.
PackageCounts convert(const ExportRun& run, const Path& output, std::vector<std::string> args) {
  remove_abandoned_partials(output.parent_path());
  // Lies in the output's own folder, so that the final rename stays within one directory. The
  // process id and six random bytes, 12 hex digits, keep two exports of the same name apart.
  const Path partial = output.parent_path() / fmt::format(".{}.{}-{}{}", output.stem().native(), getpid(),
                                                          hex_encode(random_bytes(6)), kPartialEnding);
  args[3] = partial.native();
  const ScriptRun script = run_script(run.python, std::move(args), 180s);
  // A failed removal is swallowed, so that the caller still hears why the conversion failed.
  const auto discard = [&] { if_possible([&] { remove_file(partial); }); };
  if (!script.started) fail("启动 svg_to_pptx.py 失败: {}", script.start_error);
  if (script.result.timed_out) {
    discard();
    fail("原生演示文稿导出超时 (>{}s)", 180);
  }
  // A successful exit is not enough: the converter must also have left the file.
  if (!script.result.success() || !is_file(partial)) {
    discard();
    std::string detail = script_detail(script.result);
    // With no output to quote, the message names the exit code, or -1 if the process has none.
    if (detail.empty()) detail = fmt::format("进程退出码 {}", script.result.status.code.value_or(-1));
    const std::string message = fmt::format("编译原生 .pptx 失败：{}", detail);
    run.events.send("error", message);
    fail("{}", message);
  }
  PackageCounts counts;
  try {
    // Inspected while still under its temporary name, so a package that fails here doesn't replace
    // an earlier export.
    counts = inspect_pptx_package(partial);
  } catch (const std::exception& reason) {
    discard();
    fail("校验导出 .pptx 失败: {}", reason.what());
  }
  // The last step: every failure above leaves the former output as it was.
  rename_replacing(partial, output);
  return counts;
}

// The part after the checks: settles name, notes and chart mode, converts, then reports the counts
// read from the finished package. It needs the output folder to exist already.
PptExportResult export_checked(ExportRun& run, const ExportOptions& options) {
  const std::string name = export_name(options.output_name, run.deck.path);
  const Path output = run.deck.path / "output" / (name + ".pptx");
  const bool notes = prepare_notes(run);
  // The caller's choice wins. Otherwise native mode needs at least one ready chart or table and no
  // plain one: 3 and 0 give true, 3 and 1 false, 0 and 0 false.
  const bool native = options.native_charts_and_tables.value_or(run.native_ready > 0 && run.not_ready == 0);
  const PackageCounts counts = convert(run, output, converter_arguments(run, output, options, notes, native));
  const std::string path = fmt::format("{}output/{}.pptx", deck_prefix(run.deck), name);
  // Whole kilobytes, rounded down but at least 1: 500 bytes show as 1 KB, 2600 as 2 KB. The
  // optional parts appear only for counts above zero or for a round-trip deck.
  const std::string summary = fmt::format(
      "已导出原生可编辑 {}（{} 页，{} KB{}{}{}{}）", path, counts.slide_count,
      std::max<uint64_t>(1, counts.size_bytes / 1024),
      counts.omml_equation_count > 0 ? fmt::format("，含 {} 个原生 OMML 公式", counts.omml_equation_count) : "",
      native && run.native_ready > 0 ? fmt::format("，{} 项原生图表/表格", run.native_ready) : "",
      counts.media_count > 0 ? fmt::format("，{} 项高清媒资", counts.media_count) : "",
      run.roundtrip ? "，母版无损 Round-trip" : "");
  run.events.send("completed", summary, summary, path);
  // The status keeps its default "ok", and the blocking fields stay unset, which leaves them out
  // of the record.
  return {.deck_dir = run.deck.relative,
          .output_path = path,
          .slide_count = counts.slide_count,
          .size_bytes = counts.size_bytes,
          .omml_equation_count = counts.omml_equation_count,
          .media_count = counts.media_count,
          .used_roundtrip = run.roundtrip,
          .summary = summary};
}

// An empty result means the export may go on. The checker runs under `force` as well, but its
// findings then stop nothing.
std::optional<PptExportResult> final_check(ExportRun& run, bool force) {
  run.events.status("正在运行最终版式校验与原生 DrawingML/OMML 编译...");
  const CheckerFindings findings = run_quality_checker(run.python, run.skill, run.deck.path, run.slides.folder);
  if (force || findings.blocking_count == 0) return std::nullopt;
  std::vector<std::string> lines;
  for (const auto& [file, error] : findings.error_lines) lines.push_back(fmt::format("{}: {}", file, error));
  return blocked(run,
                 fmt::format("版式终检发现 {} 处阻塞错误，已中止导出：{}", findings.blocking_count, first_four(lines)),
                 lines, findings.blocking_count, true);
}

}  // namespace

// The first source that isn't blank is cleaned into a file name of at most 64 characters.
std::string export_name(const std::optional<std::string>& given, const Path& deck) {
  std::string name = given && !is_blank(*given) ? trimmed(*given) : deck_title(deck).value_or("deck");
  // "Talk.pptx" and "Talk.PPTX" both become "Talk", so the ending added later isn't doubled; a
  // mixed-case ".Pptx" stays.
  name = std::string(without_trailing(name, ".pptx"));
  name = std::string(without_trailing(name, ".PPTX"));
  std::string cleaned;
  size_t position = 0;
  // Counts characters, not bytes, so that the cut can't fall inside a multi-byte character.
  for (int taken = 0; taken < 64 && position < name.size(); ++taken) {
    const char32_t c = next_char(name, position);
    // These characters are not allowed in Windows file names: "Q1/Q2: plan" becomes "Q1_Q2_ plan".
    if (std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos)
      cleaned += '_';
    else
      append_char(cleaned, c);
  }
  // Trimmed once more, since the cut may leave a space at the end. A given name of just ".pptx" is
  // empty by now and becomes "deck"; the title isn't tried again.
  cleaned = trimmed(cleaned);
  return cleaned.empty() ? "deck" : cleaned;
}

PptExportResult ppt_export_pptx(App& app, const Path& workspace, std::string_view deck_dir,
                                const ExportOptions& options) {
  // The deck is checked before the converter is looked for, as every driver does.
  resolve_deck_dir(workspace, deck_dir);
  return export_with_converter(app, workspace, deck_dir, options, find_ppt_master_dir());
}

PptExportResult export_with_converter(App& app, const Path& workspace, std::string_view deck_dir,
                                      const ExportOptions& options, const Path& skill) {
  const ResolvedDeckDir deck = resolve_deck_dir(workspace, deck_dir);
  ExportRun run{app, deck, skill, detect_python_runtime(),
                EngineEvents{app, "ppt_export_pptx", workspace.native(), deck.relative}};
  run.roundtrip = is_roundtrip_deck(deck.path);
  // Refused only for a deck that isn't in round-trip mode; a round-trip deck ignores the option.
  if (!run.roundtrip && options.template_path && !is_blank(*options.template_path)) {
    fail(
        "不支持在导出阶段直接叠加 template_path（{}）。如需无损套用该 .pptx "
        "母版，请先在画布设置中导入母版建立工作区后再编辑导出。",
        trim(*options.template_path));
  }
  // `force` skips the lookup. A deck with no entry, such as one not rendered since the process
  // started, passes.
  if (const auto entry = options.force ? std::nullopt : gate_entry(deck.path); entry && entry->blocking_count > 0) {
    return blocked(run,
                   fmt::format("导出已被硬质检门禁拦截：尚有 {} 处阻塞缺陷未修复（{}）。请先修复 SVG "
                               "并重新渲染验证通过后再导出（或传 force: true 强制导出）。",
                               entry->blocking_count, first_four(entry->flagged)),
                   entry->flagged, entry->blocking_count, false);
  }
  // Done before the slides are listed and scanned for missing local images.
  sync_deck_image_folders(deck.path);
  run.slides = list_deck_slides(deck.path);
  if (run.slides.slides.empty()) fail("演示目录 {} 中没有可导出的 SVG 幻灯片", deck.relative);
  precompile_formulas(run.python, run.skill, deck.path, run.slides.slides);
  // Called under `force` too: it then returns no lines, but its totals are still needed.
  if (std::vector<std::string> lines = static_check(run, options.force); !lines.empty()) {
    const uint64_t count = lines.size();
    return blocked(run, fmt::format("导出前静态资源检查发现 {} 处阻塞问题，已中止导出：{}", count, first_four(lines)),
                   std::move(lines), count, true);
  }
  if (auto stopped = final_check(run, options.force)) return std::move(*stopped);
  try {
    // The converter's temporary file is written straight into this folder, so it must exist before
    // export_checked.
    create_dirs(deck.path / "output");
  } catch (const std::exception& reason) {
    fail("创建 output/ 目录失败: {}", reason.what());
  }
  return export_checked(run, options);
}

// Lets the converter script write the template's slides into the deck folder, then reports what
// the folder holds afterwards.
PptImportResult ppt_import_template(App& app, const Path& workspace, std::string_view deck_dir,
                                    std::string_view template_path) {
  const Path root = fs::resolve_path_within_root(workspace, workspace);
  const ResolvedDeckDir deck = resolve_deck_dir(workspace, deck_dir);
  const Path skill = find_ppt_master_dir();
  const std::string python = detect_python_runtime();
  const EngineEvents events{app, "ppt_import_template", workspace.native(), deck.relative};
  // ".\masters\a.pptx" becomes "masters/a.pptx"; this form is also the one returned.
  std::string relative = replace_all(trim(template_path), "\\", "/");
  while (relative.starts_with("./")) relative.erase(0, 2);
  // Two dots are refused anywhere in the path, so a name like "a..b.pptx" is turned down as well.
  if (relative.empty() || contains(relative, "..") || relative.starts_with('/')) {
    fail("非法模板路径: {}", template_path);
  }
  // A template in the deck comes before one of the same relative path in the workspace.
  const Path candidate = is_file(deck.path / relative) ? deck.path / relative : root / relative;
  // Either candidate goes through the resolver with the workspace root, and the script gets the
  // resolved path.
  const Path file = fs::resolve_path_within_root(candidate, root);
  if (!is_file(file)) fail("未找到模板文件: {}", template_path);
  events.status("正在无损解析 .pptx 母版...");
  const ScriptRun script = run_script(
      python, {(skill / "scripts/pptx_to_svg.py").native(), file.native(), "-o", deck.path.native(), "--roundtrip"},
      180s);
  if (!script.started) fail("启动 pptx_to_svg.py 失败: {}", script.start_error);
  if (script.result.timed_out) fail("解析 .pptx 母版超时 (>{}s)", 180);
  if (!script.result.success()) fail("导入 .pptx 母版失败: {}", script_detail(script.result));
  sync_deck_image_folders(deck.path);
  const DeckSlides slides = list_deck_slides(deck.path);
  // Read only after the script has run. A deck that isn't ready for round-trip is no failure; the
  // summary then speaks of the standard mode.
  const bool ready = is_roundtrip_deck(deck.path);
  const std::string summary = fmt::format("已无损导入 .pptx 母版（共 {} 页 SVG 落盘至 {}/，Round-trip 保真{}）",
                                          slides.slides.size(), slides.folder, ready ? "已就绪" : "标准模式");
  events.send("completed", summary, summary);
  return {.deck_dir = deck.relative,
          .template_path = relative,
          .imported_slides = slides.slides.size(),
          .svg_dir = slides.folder,
          .roundtrip_ready = ready,
          .summary = summary};
}

}  // namespace orvanta::slides
