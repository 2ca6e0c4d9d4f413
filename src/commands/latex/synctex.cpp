/*
 * Runs the synctex program once per lookup and turns its "Label:value" lines into a location. Both
 * directions share one path: resolve the PDF and check that an index lies beside it, run the
 * program, then parse its answer. A `Direction` carries the subcommand and the messages that
 * differ along that path. An answer without a usable position parses into zero or empty fields,
 * and the two public functions turn those into SYNCTEX_NO_LOCATION.
 */
#include "commands/latex/synctex.h"

#include "base/files.h"
#include "commands/latex/editor_files.h"
#include "commands/latex/main_file.h"
#include "commands/latex/toolchain.h"

namespace orvanta::latex {
namespace {

/// What differs between the two directions of a search.
struct Direction {
  std::string_view subcommand;
  std::string_view navigation;
  std::string_view start_failure;
  // Used when neither index file lies beside the PDF, before the program is started.
  std::string_view index_missing;
  // Used when an index file is there but the program itself reports that it has no SyncTeX data.
  std::string_view index_unusable;
};

constexpr std::string_view kForwardIndexMissing =
    "SYNCTEX_FILE_MISSING: 当前 PDF 尚未生成 .synctex.gz 索引文件，请先点击「编译」后再使用正向定位。";
constexpr Direction kForward{"view", "source-to-PDF", "Failed to run synctex view", kForwardIndexMissing,
                             kForwardIndexMissing};
constexpr Direction kInverse{
    "edit", "PDF-to-source", "Failed to run synctex",
    "SYNCTEX_FILE_MISSING: 当前 PDF 尚未生成 .synctex.gz 索引文件（例如模板自带的预编译 PDF），"
    "请先点击「编译」后再定位。",
    "SYNCTEX_FILE_MISSING: 当前 PDF 尚未生成 .synctex.gz 索引文件，请先点击「编译」后再定位。"};

// Case matters in these labels: "h:" and "v:" are a position, while "H:" is the height.
constexpr std::pair<std::string_view, double PdfLocation::*> kCoordinates[] = {
    {"x:", &PdfLocation::x}, {"y:", &PdfLocation::y},     {"h:", &PdfLocation::h},
    {"v:", &PdfLocation::v}, {"W:", &PdfLocation::width}, {"H:", &PdfLocation::height}};

Path resolve_indexed_pdf(const fs::ProjectState& project, std::string_view argument, const Direction& direction) {
  const Path pdf = resolve_project_argument(project, argument);
  if (!is_file(pdf)) fail("PDF file does not exist");
  // The index shares the PDF's stem: paper.pdf needs paper.synctex.gz or paper.synctex.
  const auto has_index = [&](const char* extension) { return is_file(with_extension(pdf, extension)); };
  if (!has_index("synctex.gz") && !has_index("synctex")) fail("{}", direction.index_missing);
  return pdf;
}

ProcessResult run_synctex(const LaTeXCompilationState& state, const Direction& direction,
                          std::vector<std::string> args) {
  const auto program = detect_latex_toolchain("synctex");
  if (!program) {
    fail(
        "SYNCTEX_NOT_INSTALLED: SyncTeX binary was not found. Install a TeX distribution (TeX Live, MiKTeX, or "
        "TinyTeX) to enable {} navigation.",
        direction.navigation);
  }
  args.emplace(args.begin(), direction.subcommand);
  CommandLine command = tool_command(*program, std::move(args));
  // With these set, the program starts the user's viewer or editor instead of printing its answer.
  command.env["SYNCTEX_VIEWER"] = command.env["SYNCTEX_EDITOR"] = std::nullopt;
  try {
    // The stop token is the one for application exit, not the build permit's, so stopping a
    // compile leaves a running lookup alone.
    return run_process(command, {.timeout = state.limits.synctex, .stop = state.closing.get_token()});
  } catch (const OsError& error) {
    fail("{}: {} (bin={})", direction.start_failure, error.what(), *program);
  }
}

std::string ask_synctex(const LaTeXCompilationState& state, const Direction& direction, std::vector<std::string> args) {
  const ProcessResult run = run_synctex(state, direction, std::move(args));
  if (run.timed_out) fail("synctex {} timed out after {} seconds", direction.subcommand, state.limits.synctex.count());
  if (run.success()) return decode_tool_output(run.out);
  const std::string complaint = decode_tool_output(run.err);
  // Turned into the index message so that the page gets the SYNCTEX_FILE_MISSING code rather than
  // the program's own wording.
  if (contains(ascii_lower(complaint), "no synctex available")) fail("{}", direction.index_unusable);
  fail("synctex {} failed: {}", direction.subcommand, trim(complaint));
}

// Leaves `value` alone when the line has another label, so a caller can try label after label on
// one line. A matching label with an unreadable number sets 0.
template <class Number>
void read_field(std::string_view line, std::string_view label, Number& value) {
  if (const auto rest = strip_prefix(line, label)) value = parse_number<Number>(trim(*rest)).value_or(0);
}

/// A line that runs over a page break has blocks on both pages; only those of the first page count.
PdfLocation read_pdf_location(std::string_view answer) {
  PdfLocation location;
  uint32_t block_page = 0;
  for (std::string_view line : split_lines(answer)) {
    line = trim(line);
    read_field(line, "Page:", block_page);
    // Keeps the first page that is not 0. With blocks for pages 3, 3 and 4, the second block
    // overwrites the first one's coordinates, the third is skipped, and the result stays on page
    // 3.
    if (location.page == 0) location.page = block_page;
    if (block_page != location.page) continue;
    for (const auto& [label, coordinate] : kCoordinates) read_field(line, label, location.*coordinate);
  }
  return location;
}

SourceLocation read_source_location(std::string_view answer) {
  SourceLocation location;
  for (std::string_view line : split_lines(answer)) {
    if (const auto input = strip_prefix(line, "Input:")) location.file = clean_path_argument(*input);
    read_field(line, "Line:", location.line);
    read_field(line, "Column:", location.column);
  }
  return location;
}

Path resolve_synctex_input_path(const Path& input, const Path& pdf) {
  // An absolute input replaces the PDF's folder when joined; a relative one is taken from it. For
  // /p/out/a.pdf, "../ch/b.tex" gives /p/ch/b.tex. The ".." is removed by text alone, without
  // looking at links on disk.
  return (pdf.parent_path() / input).lexically_normal();
}

// Default formatting would write 0.00001 as "1e-05"; the fixed form keeps plain digits, and
// without a precision it is the shortest text that reads back as the same number.
std::string without_exponent(double number) {
  char digits[400];  // Holds the longest double written out.
  return {digits, std::to_chars(digits, std::end(digits), number, std::chars_format::fixed).ptr};
}

}  // namespace

PdfLocation latex_synctex_view(LaTeXCompilationState& state, fs::ProjectState& project, const std::string& tex_path,
                               uint32_t line, uint32_t column, const std::string& pdf_path) {
  const Path source = resolve_project_argument(project, tex_path);
  if (!is_file(source)) fail("TeX file does not exist");
  const Path pdf = resolve_indexed_pdf(project, pdf_path, kForward);
  // Line numbers start at 1, so a 0 from the caller is raised to 1; the column goes through
  // unchanged.
  const std::string position = fmt::format("{}:{}:{}", std::max(line, 1u), column, source);
  const PdfLocation location = read_pdf_location(ask_synctex(state, kForward, {"-i", position, "-o", pdf}));
  if (location.page == 0) fail("SYNCTEX_NO_LOCATION: 当前光标行在 PDF 中未找到对应位置（可能是注释、空行或导言区）。");
  return location;
}

SourceLocation latex_synctex_edit(LaTeXCompilationState& state, fs::ProjectState& project, const std::string& pdf_path,
                                  uint32_t page, double x, double y) {
  const Path pdf = resolve_indexed_pdf(project, pdf_path, kInverse);
  const std::string position = fmt::format("{}:{}:{}:{}", page, without_exponent(x), without_exponent(y), pdf);
  SourceLocation location = read_source_location(ask_synctex(state, kInverse, {"-o", position}));
  // Has to come before the path is resolved, because joining an empty file name to the PDF's
  // folder would give a path that is no longer empty. A column of 0 is accepted.
  if (location.file.empty() || location.line == 0) {
    fail("SYNCTEX_NO_LOCATION: 当前点击位置未匹配到源码行（可能是空白边距、插图或页眉页脚），请点击正文文字处重试。");
  }
  location.file = resolve_synctex_input_path(location.file, pdf);
  return location;
}

}  // namespace orvanta::latex
