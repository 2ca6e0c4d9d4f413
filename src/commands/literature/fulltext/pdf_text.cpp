/*
 * Turns a list of candidate addresses into the text of the first PDF that converts to enough of
 * it. try_open_access_pdfs checks once that the converter runs, then takes the addresses in order:
 * read_pdf_at downloads one into memory and checks it, and convert passes the bytes to pdftotext
 * through a temporary file. A failure at one address only moves the loop on to the next, so the
 * result is a text or nullopt.
 */
#include "commands/literature/fulltext/pdf_text.h"

#include <fcntl.h>

#include <set>

#include "base/files.h"
#include "base/text.h"
#include "platform/process.h"

namespace orvanta::literature {
namespace {

constexpr size_t kMaxAddresses = 4;
constexpr size_t kMinPdfBytes = 1024;
constexpr size_t kMaxPdfBytes = 16'000'000;

bool converter_runs(const std::stop_token& stop) {
  const auto probe =
      if_possible([&] { return run_process({.program = "pdftotext", .args = {"-v"}}, {.timeout = 2s, .stop = stop}); });
  // The exit status is not looked at: a probe that started and ended in time is enough.
  return probe && !probe->timed_out;
}

HttpResponse request_pdf(const LiteratureClient& client, const std::string& address) {
  HttpRequest request = client.prepare(address, {.headers = {{"accept", "application/pdf,*/*;q=0.8"}}, .timeout = 16s});
  request.public_hosts_only = true;
  request.check_hop = [](const Url& hop) {
    if (hop.scheme != "https") fail("not an https address: {}", hop.text);
  };
  return client.send(std::move(request));
}

std::string convert(std::string_view pdf, const std::stop_token& stop) {
  // The 4 given to mkostemps is the length of ".pdf", which has to stay behind the XXXXXX. The
  // call writes the chosen name back into path, and both the clean-up and the command line rely on
  // that.
  std::string path = system_temp_dir() / "nerith_oa_XXXXXX.pdf";
  const auto file = Descriptor::checked(mkostemps(path.data(), 4, O_CLOEXEC));
  const ScopeExit remove([&] { if_possible([&] { remove_file(path); }); });
  file.write_all(pdf);

  const ProcessResult run =
      run_process({.program = "pdftotext", .args = {"-layout", "-nopgbrk", as_file_argument(path), "-"}},
                  {.timeout = 15s, .stop = stop});
  if (!run.success()) fail("pdftotext: {}", run.status.describe());
  const std::string output = to_valid_utf8(run.out);
  std::vector<std::string_view> lines = split_lines(output);
  for (std::string_view& line : lines) line = trim_end(line);
  return trimmed(join(lines, "\n"));
}

PdfText read_pdf_at(const LiteratureClient& client, const std::string& address) {
  HttpResponse response = request_pdf(client, address);
  require_success(response, {});
  if (response.content_length() > kMaxPdfBytes) fail("响应体超过 {} 字节限制", kMaxPdfBytes);
  const std::string pdf = response.read_body(kMaxPdfBytes);
  if (pdf.size() < kMinPdfBytes || !pdf.starts_with("%PDF-")) fail("not a PDF: {}", address);
  return {convert(pdf, client.stop()), response.url().text};
}

}  // namespace

std::optional<PdfText> try_open_access_pdfs(const LiteratureClient& client, std::vector<std::string> addresses) {
  if (addresses.empty() || !converter_runs(client.stop())) return std::nullopt;
  keep_first(addresses, kMaxAddresses);
  std::set<std::string_view> tried;
  for (const std::string& address : addresses) {
    // The list is already cut to four, so a repeat uses up a place without a second download: of
    // A, A, B, C, D at most A, B and C are requested.
    if (!tried.insert(trim(address)).second) continue;
    auto pdf = if_possible([&] { return read_pdf_at(client, address); });
    if (pdf && char_count(pdf->text) >= kMinFulltextChars) return pdf;
  }
  return std::nullopt;
}

}  // namespace orvanta::literature
