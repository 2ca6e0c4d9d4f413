/*
 * Renders selected pages of a PDF to PNG files in the workspace's preview folder and reports their
 * paths and dimensions. The PDF is the one named in the call or the one beside the main TeX file.
 * With pdftoppm installed the pages are drawn here, one process for each run of consecutive pages;
 * otherwise the job goes to the front end over the bridge. Calls for the same workspace share the
 * folder, so they take turns under a lock, and the results are found by listing it.
 */
#include "base/files.h"
#include "base/text.h"
#include "commands/latex/main_file.h"
#include "commands/latex/toolchain.h"
#include "commands/manuscript_checks/paths.h"
#include "commands/tool_server/bridge.h"
#include "commands/tool_server/tools/page_ranges.h"
#include "commands/tool_server/tools/tools.h"
#include "platform/process.h"

namespace orvanta::tool_server {
namespace {

using manuscript_checks::make_relative_slash_path;

constexpr char kPreviewFolder[] = ".nerith/preview";
constexpr CountRule kDpi{.fallback = 140, .min = 72, .max = 240};
// Applies to each run of consecutive pages, not to the whole job.
constexpr Duration kRenderTimeout = 45s;
constexpr char kWhatToLookFor[] =
    "请用 read 工具查看上述 .nerith/preview/*.png（检查子图标题重叠、标注压曲线、colorbar "
    "拥挤、浮动体堆积、公式/表格超栏与分页留白）。";
constexpr BridgeJobKind kPageRendering{.name = "pdf_render_pages",
                                       .id_prefix = "pdf_render_",
                                       .when_cancelled = "PDF 渲染桥接通道被取消",
                                       .when_late = "PDF 页面渲染超时，请确认桌面端窗口处于活动状态或安装 pdftoppm。"};

struct RenderJob {
  Path pdf;
  std::vector<uint32_t> pages;
  size_t dpi;
};

// The byte size and dimensions stay 0 when the image cannot be read; the page is reported all the
// same.
struct RenderedPage {
  uint32_t page;
  std::string path;
  uint64_t size_bytes = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
ORVANTA_RECORD(RenderedPage, snake_case, height, page, path, size_bytes, width)

Path named_pdf(const ToolCall& call, std::string_view argument) {
  const auto path = workspace_relative_path(argument);
  if (!path) fail("非法 pdf_path 路径: {}", latex::with_forward_slashes(argument));
  Path pdf = call.resolve(*path);
  if (!is_file(pdf)) fail("PDF 文件不存在: {}", *path);
  return pdf;
}

Path compiled_pdf(const ToolCall& call) {
  auto main_file = latex::resolve_main_tex_file(call.workspace, call.args.untrimmed_text("main_file"));
  if (!main_file) fail("当前工作区未找到 .tex 主文件，请先编译生成 PDF 或传入 pdf_path");
  // The PDF is expected beside its source under the same stem: paper/main.tex leads to
  // paper/main.pdf.
  const Path pdf = main_file->replace_extension("pdf");
  if (is_file(pdf)) return call.resolve(pdf);
  fail("尚未找到编译产物 PDF（{}），请先调用 nerith_compile_latex", make_relative_slash_path(call.workspace, pdf));
}

// Old images have to go because the results are gathered by listing this folder, where a leftover
// would pass for a new page. Creating the folder must succeed, while listing and removing are
// attempted without raising an error.
void clear_previews(const Path& folder) {
  attempt("创建预览目录失败: ", [&] { create_dirs(folder); });
  for (const DirEntry& entry : if_possible([&] { return list_dir(folder); }).value_or(std::vector<DirEntry>{})) {
    if (entry.name.ends_with(".png")) if_possible([&] { remove_file(folder / entry.name); });
  }
}

/// False when the run lies beyond the document's end.
bool render_run(const ToolCall& call, const Path& program, const RenderJob& job, PageRun run, const Path& folder) {
  // -f and -l are both inclusive, and the last argument is a prefix to which pdftoppm adds a
  // hyphen, the page number and ".png".
  const std::vector<std::string> args{
      "-png",  "-r",           std::to_string(job.dpi), "-f", std::to_string(run.first), "-l", std::to_string(run.last),
      job.pdf, folder / "page"};
  const auto result = attempt("调用 pdftoppm 失败: ", [&] {
    return run_process({.program = program, .args = args}, {.timeout = kRenderTimeout, .stop = call.stop()});
  });
  if (result.timed_out) fail("pdftoppm 渲染 PDF 页面超时 (45s)");
  if (result.success()) return true;
  // This failure is told apart only by the text on stderr, lowercased for the comparison. Anything
  // else that fails is an error for the agent.
  if (contains(ascii_lower(result.err), "wrong page range")) return false;
  fail("pdftoppm 渲染失败: {}", trim(result.err));
}

// PNG stores its numbers with the highest byte first: 00 00 04 D8 gives 4 * 256 + 216 = 1240.
// Reading through unsigned char keeps bytes above 7F from turning negative.
uint32_t big_endian_at(std::string_view bytes, size_t offset) {
  uint32_t number = 0;
  for (unsigned char byte : bytes.substr(offset, 4)) number = number << 8 | byte;
  return number;
}

/// pdftoppm pads the number to the length of the last page's; the agent is promised two digits.
RenderedPage adopt_image(const Path& workspace, const Path& written, uint32_t page) {
  // The signature takes 8 bytes, the first chunk's length and type another 8, then width and
  // height 4 each, which puts them at offsets 16 and 20.
  constexpr size_t kPngHeadBytes = 24;
  Path image = written.parent_path() / fmt::format("page-{:02}.png", page);
  // page-003.png becomes page-03.png, while page 120 keeps its three digits. If renaming fails,
  // the image is reported under the name it has.
  if (!if_possible([&] { rename_replacing(written, image); })) image = written;
  RenderedPage rendered{page, make_relative_slash_path(workspace, image)};
  if (const auto info = try_file_info(image)) rendered.size_bytes = info->size;
  const std::string head = if_possible([&] { return read_bytes(image, kPngHeadBytes); }).value_or("");
  if (head.size() == kPngHeadBytes && head.starts_with("\x89PNG\r\n\x1A\n")) {
    rendered.width = big_endian_at(head, 16);
    rendered.height = big_endian_at(head, 20);
  }
  return rendered;
}

std::vector<RenderedPage> render_pdf_pages_with_pdftoppm(const ToolCall& call, const Path& program,
                                                         const RenderJob& job) {
  const Path folder = call.resolve_for_writing(kPreviewFolder);
  clear_previews(folder);
  for (const PageRun run : consecutive_runs(job.pages)) {
    // The runs ascend, so once one starts beyond the end, the later ones do too. Images from
    // earlier runs are kept.
    if (!render_run(call, program, job, run, folder)) break;
  }
  std::vector<RenderedPage> rendered;
  // The padding depends on the document's length, so the page number is read back from the file
  // name. The listing is complete before the loop starts, so renaming inside it does not disturb
  // it.
  for (const DirEntry& entry : attempt("读取预览目录失败: ", [&] { return list_dir(folder); })) {
    const auto digits = strip_suffix(strip_prefix(entry.name, "page-").value_or(""), ".png");
    const auto page = parse_number<uint32_t>(digits.value_or(""));
    if (page) rendered.push_back(adopt_image(call.workspace, folder / entry.name, *page));
  }
  // Reached when even the first run lies beyond the end.
  if (rendered.empty()) fail("未能渲染出任何 PDF 页面（请检查请求的页码是否超出总页数）");
  std::ranges::sort(rendered, {}, &RenderedPage::page);
  return rendered;
}

}  // namespace

std::string render_pdf_pages(const ToolCall& call) {
  const auto pdf_argument = call.args.text("pdf_path");
  const std::string selection = call.args.text("pages").value_or("1-8");
  // The PDF and the pages are settled before the lock is taken, so a bad argument fails without
  // waiting for another call's rendering.
  const RenderJob job{pdf_argument ? named_pdf(call, *pdf_argument) : compiled_pdf(call), parse_page_ranges(selection),
                      call.args.count("dpi", kDpi)};
  const std::string pdf_path = make_relative_slash_path(call.workspace, job.pdf);

  // Held until the return, also while the front end works, since another call would clear the
  // folder in between.
  const auto turn = call.server().preview_locks.lock(call.workspace);
  const auto program = latex::detect_latex_toolchain("pdftoppm");
  if (!program) {
    // The front end receives the page numbers already parsed and limited, not the agent's text,
    // and its answer is returned as it comes.
    const Json args =
        Json::object({{"pdf_path", pdf_path}, {"pages", job.pages}, {"dpi", job.dpi}, {"output_dir", kPreviewFolder}});
    return call_frontend_bridge(call, kPageRendering, args).dump_pretty();
  }
  const auto rendered = render_pdf_pages_with_pdftoppm(call, *program, job);
  return Json::object({{"status", "ok"},
                       {"engine", "pdftoppm"},
                       {"pdf_path", pdf_path},
                       {"dpi", job.dpi},
                       {"requested_pages", selection},
                       {"rendered_count", rendered.size()},
                       {"rendered_pages", rendered},
                       {"hint", kWhatToLookFor}})
      .dump_pretty();
}

}  // namespace orvanta::tool_server
