/*
 * Draws the chosen SVG slides of a deck to PNG previews, audits them and reports the result.
 * ppt_render_slides gathers everything one run needs in a DeckRun, which the checks fill and the
 * later steps read. finish_render then scans, draws and audits the slides, composes the contact
 * sheet, judges the deck as a whole and records the gate entry before it sends the completed
 * event. Drawing runs on several threads, while auditing and file writing stay on the calling
 * thread in deck order. The drawn outcomes must live until the contact sheet is composed, because
 * its tiles point into them.
 */
#include "commands/slides/render_deck.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/ranges.h>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/slides/checker.h"
#include "commands/slides/contact_sheet.h"
#include "commands/slides/deck.h"
#include "commands/slides/events.h"
#include "commands/slides/gate.h"
#include "commands/slides/render.h"
#include "commands/slides/runtime.h"
#include "platform/folders.h"

namespace orvanta::slides {
namespace {

/// What one page may take while it is drawn.
constexpr uint64_t kBytesPerRender = 450ull << 20;

// The result of one page. A failed page leaves render empty and puts the reason in error;
// render_and_audit tests render, not error, to tell the two apart.
struct SlideOutcome {
  std::optional<SlideRender> render;
  Coverage coverage;
  std::string error;
};

// Takes the smallest of three limits, each at least 1, so the result is never 0. With 2048 MiB
// free, 8 cores and 10 slides, memory allows 2048 / 450 = 4 pages, and 4 is returned.
// hardware_concurrency may report 0 when the count is unknown, hence the floor on cores.
unsigned parallel_renders(size_t slides) {
  const uint64_t available = static_cast<uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  const uint64_t by_memory = std::max<uint64_t>(1, available / kBytesPerRender);
  const uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<uint64_t>({by_memory, cores, std::max<size_t>(slides, 1)}));
}

/// Draws the chosen slides on several threads; each page is reduced to its coverage and thumbnail at once.
std::vector<SlideOutcome> render_chosen(const EngineEvents& events, const DeckSlides& slides,
                                        const std::vector<size_t>& chosen, const svg::FontSet& fonts) {
  // One slot per chosen slide, allocated before any thread starts. Each worker writes just the
  // slot of the index it took, so the slots need no lock and the results keep the order of chosen,
  // whichever page finishes first.
  std::vector<SlideOutcome> outcomes(chosen.size());
  std::atomic<size_t> next = 0;
  std::mutex event_mutex;
  const size_t total = slides.slides.size();
  const auto work = [&] {
    // The atomic increment hands out each index once. A worker takes its next page when it is done
    // with the last, so one slow page does not hold up the others.
    for (size_t k = next++; k < chosen.size(); k = next++) {
      const size_t n = chosen[k];
      {
        // Workers report progress at the same time, so sends are serialised here. The number shown
        // is the slide's place in the deck: drawing only slide 5 of 12 reports 5 / 12.
        const std::lock_guard lock(event_mutex);
        events.send("status", fmt::format("正在渲染第 {} / {} 页 SVG 预览...", n + 1, total));
      }
      try {
        // The two flags mark the first and the last slide of the whole deck, not of the chosen
        // ones. The last is flagged from three slides on; in a deck of two, the second slide gets
        // neither flag.
        SlideRender render = render_slide_preview(slides.slides[n], fonts, n == 0, total >= 3 && n == total - 1);
        outcomes[k].coverage = measure_coverage(render.pixmap.rgba, render.width, render.height);
        // The full pixels are dropped once the coverage is measured, so finished pages do not pile
        // up in memory while others are drawn. Measuring has to come first.
        render.pixmap = {};
        outcomes[k].render = std::move(render);
      } catch (const Error& reason) {
        // An exception that left a thread's function would end the process through std::terminate,
        // so each failure is kept as text and raised later on the calling thread.
        outcomes[k].error = reason.what();
      } catch (const std::exception& reason) {
        outcomes[k].error = fmt::format("渲染任务异常: {}", reason.what());
      }
    }
  };
  std::vector<std::jthread> workers;
  // Counting starts at 1 because the calling thread also works: a limit of 4 adds three threads.
  for (unsigned i = 1; i < parallel_renders(chosen.size()); ++i) workers.emplace_back(work);
  work();
  // Destroying a jthread joins it. This must happen before outcomes is returned, since the workers
  // hold references to the locals of this function.
  workers.clear();
  return outcomes;
}

// Fails with the file name in the message. rescan_deck instead skips a slide it cannot read.
std::string read_slide_text(const Path& slide) {
  try {
    return read_text(slide);
  } catch (const std::exception& reason) {
    fail("读取 {} 失败: {}", slide.filename().native(), reason.what());
  }
}

// The values are given by position, so their order must follow DeckSlideInfo. The number counts
// from 1.
DeckSlideInfo info_of(const SlideSvgScan& scan, uint64_t number) {
  return {scan.layout_signature, scan.kpi_numbers, number, scan.crafted_visuals, scan.dark_background};
}

// A file without an entry yields an empty list, so callers need not tell "no findings" from "not
// listed".
std::vector<std::string> lines_of(const std::map<std::string, std::vector<std::string>>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? std::vector<std::string>{} : found->second;
}

/// The deck's facts for the whole deck, when only some slides were drawn.
std::vector<DeckSlideInfo> rescan_deck(const DeckSlides& slides, const Path& deck, uint64_t& real_image_slides) {
  // Unreadable slides are left out, yet numbers come from the place in the deck: if slide 2 cannot
  // be read, the list holds 1 and 3. The image count starts again from 0 because it replaces the
  // one taken from the chosen slides.
  std::vector<DeckSlideInfo> infos;
  real_image_slides = 0;
  for (size_t n = 0; n < slides.slides.size(); ++n) {
    const auto text = if_possible([&] { return read_text(slides.slides[n]); });
    if (!text) continue;
    const SlideSvgScan scan = scan_slide_svg(*text, slides.slides[n], deck);
    if (scan.real_image_count > 0) ++real_image_slides;
    infos.push_back(info_of(scan, n + 1));
  }
  return infos;
}

// The state of one render call. The fields up to events are set at construction; slides, then
// chosen, then the findings are filled in that order, each step needing the one before. An empty
// checker means that it failed to run, which is not the same as a run without findings.
struct DeckRun {
  App& app;
  ResolvedDeckDir deck;
  Path skill;
  std::string python;
  EngineEvents events;
  DeckSlides slides;
  std::vector<size_t> chosen;
  std::vector<std::string> deck_blocking;
  std::vector<std::string> deck_warnings;
  std::optional<CheckerFindings> checker;
};

// Fills the deck-level findings and the checker result that audit_one later looks up by file name,
// so it has to run before finish_render.
void run_checks(DeckRun& run) {
  std::vector<Path> chosen_paths;
  for (const size_t n : run.chosen) chosen_paths.push_back(run.slides.slides[n]);
  std::vector<std::string> remarks = precompile_formulas(run.python, run.skill, run.deck.path, chosen_paths);
  try {
    // The checker is given the slide folder, not the chosen paths, so its errors count against the
    // deck even when few slides are drawn.
    run.checker = run_quality_checker(run.python, run.skill, run.deck.path, run.slides.folder);
  } catch (const Error& reason) {
    // A checker that cannot run does not stop the render. It becomes a blocking deck issue, so the
    // blocking count cannot be 0 and the previews are still produced.
    run.deck_blocking.push_back(fmt::format("版式质检器运行异常: {}", reason.what()));
  }
  const CheckerFindings findings = run.checker.value_or(CheckerFindings{});
  for (const std::string& error : findings.errors) run.deck_blocking.push_back("工程规范阻塞: " + error);
  keep_first(remarks, 3);
  run.deck_warnings = remarks;
  // Warnings from the checker are capped at three to keep the report short; its errors are all
  // passed on because each one blocks.
  for (size_t i = 0; i < std::min<size_t>(3, findings.warnings.size()); ++i) {
    run.deck_warnings.push_back(findings.warnings[i]);
  }
}

// The optional parts appear only for counts above 0, and the closing "passed" note needs both the
// blocking and the warning count to be 0.
std::string summary_of(const RenderReport& report, size_t rendered) {
  const RenderQuality& quality = report.quality;
  return fmt::format("已渲染 {}/{} 页 SVG 预览 PNG（自动检查分 {}/100，{} 页引用本地图像{}{}{}）", rendered,
                     report.total_slides, quality.average_score, quality.real_image_slide_count,
                     quality.formula_count > 0 ? fmt::format("，{} 处原生 OMML 公式", quality.formula_count) : "",
                     quality.blocking_count > 0 ? fmt::format("，{} 处阻塞问题", quality.blocking_count) : "",
                     quality.warning_count > 0    ? fmt::format("，{} 条优化建议", quality.warning_count)
                     : quality.blocking_count > 0 ? std::string()
                                                  : std::string(" · 质检通过"));
}

// The cases go by urgency: blocking issues first, then the contact sheet if one was written, and
// the plain export hint when neither applies, as for a single drawn slide.
std::string hint_of(const RenderReport& report) {
  if (report.quality.blocking_count > 0) {
    return fmt::format(
        "发现 {} 处阻塞级缺陷（见 flagged_blocking_slides）。请用 edit 修复对应 SVG（若缺图请补齐论文原图、Python "
        "算图或调用 nerith_nerith_ppt_generate_image / nerith_nerith_ppt_fetch_stock_image 写入 assets/ "
        "并嵌入），重新调用 nerith_nerith_ppt_render_slides 验证归零后再导出 PPTX。",
        report.quality.blocking_count);
  }
  if (report.contact_sheet_path) {
    return fmt::format("自动检查无阻塞。{} 用于检查跨页构图；逐页审片请使用 rendered 中的单页 png_path。",
                       *report.contact_sheet_path);
  }
  return "质检通过，可调用 nerith_nerith_ppt_export_pptx 导出原生可编辑 .pptx。";
}

void write_preview(const Path& file, std::string_view bytes) {
  try {
    fs::write_file_atomic(file, bytes);
  } catch (const std::exception& reason) {
    fail("写入 {} 失败: {}", file.filename().native(), reason.what());
  }
}

// Gathers what finish_render needs from the chosen slides. The tiles hold pointers to thumbnails
// inside the outcomes vector, so that vector must not be cleared or resized while tiles are in
// use. In a partial render, infos and real_image_slides are replaced by values for the whole deck.
struct SlideResults {
  std::vector<RenderedSlide> rendered;
  std::vector<ContactSheetItem> tiles;
  std::vector<DeckSlideInfo> infos;
  std::vector<uint32_t> scores;
  std::vector<std::string> flagged;
  std::set<std::string> labels;
  uint64_t real_image_slides = 0;
  uint64_t formula_sum = 0;
  uint64_t accent_bars = 0;
  uint64_t warnings = 0;
};

// Needs outcome.render to be set, as it is dereferenced without a test; render_and_audit fails
// beforehand on a page without one.
RenderedSlide audit_one(const DeckRun& run, size_t n, const SlideSvgScan& scan, const SlideOutcome& outcome) {
  const std::string name = run.slides.slides[n].filename().native();
  const CheckerFindings findings = run.checker.value_or(CheckerFindings{});
  const SlideFacts facts{.number = n + 1,
                         .total = run.slides.slides.size(),
                         .roundtrip = run.slides.folder == "authoring-svg-flat",
                         .scan = &scan,
                         .coverage = outcome.coverage,
                         .geometry_findings = outcome.render->findings,
                         .checker_errors = lines_of(findings.file_errors, name),
                         .checker_warnings = lines_of(findings.file_warnings, name)};
  // The png_path built with this prefix must name the same file that render_and_audit writes:
  // slide 3 is slide-03.png and slide 12 is slide-12.png.
  const std::string prefix = deck_prefix(run.deck);
  return {.slide_index = n + 1,
          .label = slide_label(n + 1),
          .source_path = fmt::format("{}{}/{}", prefix, run.slides.folder, name),
          .png_path = fmt::format("{}preview/slide-{:02}.png", prefix, n + 1),
          .width = outcome.render->width,
          .height = outcome.render->height,
          .broken_images = scan.broken_images,
          .ppt_master_errors = facts.checker_errors,
          .ppt_master_warnings = facts.checker_warnings,
          .audit = audit_slide(facts)};
}

// The outcomes go back through a parameter rather than staying local, so that the thumbnails
// outlive this call and the tiles remain valid.
SlideResults render_and_audit(const DeckRun& run, const svg::FontSet& fonts, std::vector<SlideOutcome>& outcomes) {
  // Scanning comes before drawing, so an unreadable slide ends the run before any thread is
  // started.
  std::vector<SlideSvgScan> scans;
  for (const size_t n : run.chosen) {
    scans.push_back(scan_slide_svg(read_slide_text(run.slides.slides[n]), run.slides.slides[n], run.deck.path));
  }
  outcomes = render_chosen(run.events, run.slides, run.chosen, fonts);
  SlideResults results;
  for (size_t k = 0; k < run.chosen.size(); ++k) {
    const size_t n = run.chosen[k];
    // One failed page ends the whole run. Previews of the pages before it are already written, but
    // neither the contact sheet nor the gate entry has been touched.
    if (!outcomes[k].render) fail("{}", outcomes[k].error);
    const SlideSvgScan& scan = scans[k];
    results.formula_sum += scan.formula_count;
    results.accent_bars += scan.thin_bar_count;
    if (scan.real_image_count > 0) ++results.real_image_slides;
    results.infos.push_back(info_of(scan, n + 1));
    write_preview(run.deck.path / "preview" / fmt::format("slide-{:02}.png", n + 1), outcomes[k].render->png);
    RenderedSlide slide = audit_one(run, n, scan, outcomes[k]);
    results.scores.push_back(slide.audit.score);
    results.warnings += slide.audit.warnings.size();
    results.labels.insert(slide.label);
    if (!slide.audit.blocking_issues.empty()) {
      results.flagged.push_back(
          fmt::format("{} ({}): {}", slide.label, slide.source_path, fmt::join(slide.audit.blocking_issues, "；")));
    }
    // The blocking state is read here because slide is moved away on the next line.
    results.tiles.push_back({&outcomes[k].render->thumbnail, !slide.audit.blocking_issues.empty()});
    results.rendered.push_back(std::move(slide));
  }
  return results;
}

// Best effort: with fewer than two tiles, or when composing or writing fails, there is no path and
// the render goes on without a sheet.
std::optional<std::string> write_contact_sheet(const DeckRun& run, const std::vector<ContactSheetItem>& tiles) {
  if (tiles.size() < 2) return std::nullopt;
  run.events.status("正在合成全套视觉总览拼图 _contact-sheet.png...");
  const bool written = if_possible(
      [&] { fs::write_file_atomic(run.deck.path / "preview/_contact-sheet.png", compose_contact_sheet(tiles)); });
  if (!written) return std::nullopt;
  return deck_prefix(run.deck) + "preview/_contact-sheet.png";
}

RenderReport finish_render(DeckRun& run, const svg::FontSet& fonts) {
  std::vector<SlideOutcome> outcomes;
  SlideResults results = render_and_audit(run, fonts, outcomes);
  const uint64_t total = run.slides.slides.size();
  const bool partial = run.chosen.size() < total;
  // Auditing the deck needs facts for every readable slide, so a partial run scans the deck again.
  // Scores, slide warnings, accent bars and the summed formulas still cover just the chosen
  // slides.
  if (partial) results.infos = rescan_deck(run.slides, run.deck.path, results.real_image_slides);
  RenderReport report{.deck_dir = run.deck.relative, .svg_source_dir = run.slides.folder, .total_slides = total};
  report.contact_sheet_path = write_contact_sheet(run, results.tiles);
  // Frees the thumbnails and PNG data. From here on the pointers in results.tiles are dangling and
  // must not be used.
  outcomes.clear();
  const DeckAudit deck = audit_deck(results.infos, total, run.slides.folder == "authoring-svg-flat");
  RenderQuality& quality = report.quality;
  quality.deck_blocking_issues = run.deck_blocking;
  quality.deck_blocking_issues.insert(quality.deck_blocking_issues.end(), deck.blocking_issues.begin(),
                                      deck.blocking_issues.end());
  quality.deck_warnings = run.deck_warnings;
  quality.deck_warnings.insert(quality.deck_warnings.end(), deck.warnings.begin(), deck.warnings.end());
  // Both limits must be met: four slides with five bars get the remark, three slides with ten do
  // not. The slide count is that of the whole deck.
  if (total >= 4 && results.accent_bars >= 5) {
    quality.deck_warnings.push_back(
        fmt::format("全套共出现 {} 处 AI 味细色条强调（卡片左竖条/标题短横线），建议移除这些装饰条，改用字号字重极差、"
                    "色面明暗反差、超大序号或反色锚点区做高级强调",
                    results.accent_bars));
  }
  // One entry per blocked slide, however many issues it has, followed by one per deck issue. Two
  // slides with three issues each and one deck issue give a blocking count of 3, whereas warnings
  // are counted one by one.
  report.flagged_blocking_slides = results.flagged;
  for (const std::string& issue : quality.deck_blocking_issues)
    report.flagged_blocking_slides.push_back("DECK: " + issue);
  quality.blocking_count = report.flagged_blocking_slides.size();
  quality.warning_count = results.warnings + quality.deck_warnings.size();
  quality.average_score = deck_score(results.scores, deck);
  quality.real_image_slide_count = results.real_image_slides;
  // The checker's count is preferred when it is above 0; otherwise, also when the checker failed,
  // the sum from the scans is used.
  const uint64_t counted = run.checker ? run.checker->formula_count : 0;
  quality.formula_count = counted > 0 ? counted : results.formula_sum;
  const DeckQaGateEntry entry{report.flagged_blocking_slides, quality.blocking_count, quality.average_score};
  // A partial run passes the labels it drew, so that its result is merged with the entry on
  // record; a full run replaces that entry.
  if (partial)
    merge_gate_entry(run.deck.path, results.labels, entry);
  else
    replace_gate_entry(run.deck.path, entry);
  // The summary takes the number of drawn slides from report.rendered, so the move must come
  // before it.
  report.rendered = std::move(results.rendered);
  report.summary = summary_of(report, report.rendered.size());
  report.hint = hint_of(report);
  run.events.send("completed", report.summary, report.summary);
  return report;
}

// A folder that is missing or cannot be listed gives an empty list, since having no fonts of one's
// own is normal. Endings are compared in lower case, so "Brand.TTF" is accepted.
std::vector<Path> font_files_in(const Path& folder) {
  std::vector<Path> files;
  std::vector<DirEntry> entries;
  if_possible([&] { entries = list_dir(folder); });
  for (const DirEntry& entry : entries) {
    const std::string lowered = ascii_lower(entry.name);
    if ((lowered.ends_with(".ttf") || lowered.ends_with(".otf")) && is_file(folder / entry.name)) {
      files.push_back(folder / entry.name);
    }
  }
  return files;
}

}  // namespace

// The deck's files come before the user's in the list. When neither folder has a font, the
// installed set is returned as it is.
std::shared_ptr<const svg::FontSet> load_deck_font_database(const Path& deck) {
  std::vector<Path> files = font_files_in(deck / "assets/fonts");
  if (const auto data = if_possible(app_data_dir)) {
    const std::vector<Path> own = font_files_in(*data / "fonts");
    files.insert(files.end(), own.begin(), own.end());
  }
  if (files.empty()) return svg::FontSet::installed();
  return svg::FontSet::with_files(files);
}

// Missing or empty selectors choose every slide. The loop runs over the slides, not the selectors,
// so the result is in deck order and has no duplicates, even if two selectors match the same
// slide.
std::vector<size_t> select_slides(const std::vector<Path>& slides,
                                  const std::optional<std::vector<std::string>>& selectors) {
  std::vector<size_t> chosen;
  std::vector<std::string> wanted;
  if (selectors) {
    // Brings selectors to the form they are compared in: " Svg_Output\Slide_03.SVG" becomes
    // "svg_output/slide_03.svg", which matches by its ending.
    for (const std::string& selector : *selectors)
      wanted.push_back(ascii_lower(replace_all(trim(selector), "\\", "/")));
  }
  for (size_t n = 0; n < slides.size(); ++n) {
    const std::string name = ascii_lower(slides[n].filename().native());
    const auto matches = [&](const std::string& s) {
      // Any one of the five tests is enough. As the last one accepts a part of the name, "3" picks
      // the third slide and also a file called slide_13.svg.
      return s == fmt::format("{}", n + 1) || s == fmt::format("{:02}", n + 1) || s == name ||
             s.ends_with("/" + name) || contains(name, s);
    };
    if (wanted.empty() || std::ranges::any_of(wanted, matches)) chosen.push_back(n);
  }
  return chosen;
}

RenderReport ppt_render_slides(App& app, const Path& workspace, std::string_view deck_dir,
                               const std::optional<std::vector<std::string>>& selectors) {
  const ResolvedDeckDir deck = resolve_deck_dir(workspace, deck_dir);
  // Braced initialisers are evaluated from left to right, so a missing converter folder is
  // reported before Python is looked for, and both before any event is sent.
  DeckRun run{app, deck, find_ppt_master_dir(), detect_python_runtime(),
              EngineEvents{app, "ppt_render_slides", workspace.native(), deck.relative}};
  run.events.status("正在同步配图并运行矢量版式质检与高清渲染...");
  // Must come before the slides are scanned, because the scan tests whether the image files they
  // refer to exist.
  sync_deck_image_folders(deck.path);
  run.slides = list_deck_slides(deck.path);
  if (run.slides.slides.empty()) {
    const std::string message = fmt::format(
        "演示目录 {0} 中尚未找到 SVG 幻灯片（请先在 {0}/svg_output/ 下创建 slide_01.svg 等文件）", deck.relative);
    run.events.send("error", message);
    fail("{}", message);
  }
  run.chosen = select_slides(run.slides.slides, selectors);
  if (run.chosen.empty()) fail("未匹配到指定的 SVG 幻灯片页面");
  run_checks(run);
  try {
    create_dirs(deck.path / "preview");
  } catch (const std::exception& reason) {
    fail("创建 preview/ 目录失败: {}", reason.what());
  }
  // Fonts that fail to load do not stop the render; the installed ones are used instead.
  const auto fonts =
      if_possible([&] { return load_deck_font_database(deck.path); }).value_or(svg::FontSet::installed());
  return finish_render(run, *fonts);
}

}  // namespace orvanta::slides
