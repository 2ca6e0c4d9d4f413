/*
 * Runs LibreOffice once, without a window, on a prepared work folder and returns the PDF it wrote.
 * The profile folder is created first, then the program runs under a time limit and a stop token,
 * and its outcome is sorted into cancelled, timed out, failed or finished. A finished run still
 * has to leave a readable file that passes the PDF check.
 */
#include "commands/office/libreoffice.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/url.h"
#include "platform/process.h"

namespace orvanta::office {
namespace {

/// Printable ASCII that a path part keeps as it is; blank, '"', '#', '%', '/', '<', '>', '?', '`', '{' and '}' are
/// escaped, as is every byte outside printable ASCII.
constexpr std::string_view kKeptInPathPart = "!$&'()*+,:;=@[\\]^|";
constexpr size_t kMinPdfBytes = 16;

// The error output may hold bytes that are not UTF-8, so it is repaired before it goes into a
// message. Two lines at most are kept, joined by a blank.
std::string failure_text(std::string_view error_output) {
  const std::string text = trimmed(to_valid_utf8(error_output));
  if (text.empty()) return "LibreOffice 返回非零退出码";
  auto lines = split_lines(text);
  keep_first(lines, 2);
  return join(lines, " ");
}

ProcessResult convert(const Path& program, const Path& work_folder, const Path& profile, const std::stop_token& stop,
                      Duration limit) {
  // The input name is fixed: the caller must have written input.docx to the work folder, and the
  // export then leaves input.pdf beside it.
  const CommandLine command{.program = program,
                            .args = {"--headless", "--nologo", "--nodefault", "--nofirststartwizard", "--norestore",
                                     "-env:UserInstallation=" + file_url_for_path(profile), "--convert-to",
                                     "pdf:writer_pdf_Export", "--outdir", work_folder, work_folder / "input.docx"}};
  return attempt("启动 LibreOffice 失败: ",
                 [&] { return run_process(command, {.timeout = limit, .stop = stop, .kill_leftovers = true}); });
}

}  // namespace

std::string file_url_for_path(const Path& path) {
  if (!path.is_absolute()) {
    const std::string text = replace_all(replace_all(to_valid_utf8(path.native()), "\\", "/"), " ", "%20");
    return (text.starts_with('/') ? "file://" : "file:///") + text;
  }
  std::string url = "file://";
  for (const Path& part : path.relative_path()) {
    if (!part.empty()) url += '/' + percent_encode(part.native(), kKeptInPathPart);
  }
  // The root folder has no parts, so the loop adds nothing and the third slash is supplied here.
  return url == "file://" ? "file:///" : url;
}

bool is_valid_pdf(std::string_view bytes) { return bytes.size() >= kMinPdfBytes && bytes.starts_with("%PDF-"); }

std::string run_libreoffice_export(const Path& program, const Path& work_folder, const std::stop_token& stop,
                                   Duration limit) {
  const Path profile = work_folder / "lo-profile";
  attempt("创建 LibreOffice 临时配置目录失败: ", [&] { create_dirs(profile); });
  const ProcessResult result = convert(program, work_folder, profile, stop, limit);
  // Stop and timeout are tested before the exit status, since a run ended from outside would
  // otherwise be reported as a LibreOffice failure.
  if (result.stopped) throw Cancelled();
  if (result.timed_out) {
    fail("LibreOffice 转换超时（超过 {}s）", std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  }
  if (!result.success()) fail("{}", failure_text(result.err));
  // A successful exit does not prove that a PDF was written, so the file is read and checked as
  // well.
  const std::string pdf = attempt("LibreOffice 未输出 PDF: ", [&] { return read_bytes(work_folder / "input.pdf"); });
  if (!is_valid_pdf(pdf)) fail("LibreOffice 生成的 PDF 无效或为空");
  return pdf;
}

}  // namespace orvanta::office
