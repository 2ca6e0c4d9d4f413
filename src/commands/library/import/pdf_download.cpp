/*
 * Fetches a PDF in three steps: it follows redirects by hand to a final response, judges that
 * response by status and headers, then reads the body piece by piece. The body is read only after
 * the headers have passed, so a web page or a file declared too large costs no download. Trouble
 * at a step ends the whole call through fail, and a partial file is not returned.
 */
#include "commands/library/import/pdf_download.h"

#include "base/deployment.h"
#include "base/text.h"
#include "platform/http.h"

namespace orvanta::library {
namespace {

constexpr int kMaxRedirects = 5;
constexpr std::string_view kPdfSignature = "%PDF-";
constexpr size_t kMinPdfBytes = 8;

constexpr std::string_view kWebPageTypes[] = {"text/html",       "text/plain",       "text/xml",
                                              "application/xml", "application/json", "application/xhtml+xml"};
constexpr std::string_view kPdfTypes[] = {
    "application/pdf",      "application/x-pdf",      "application/octet-stream",  "binary/octet-stream",
    "application/download", "application/x-download", "application/force-download"};

// Tab and printable ASCII pass, as does an empty value. A Location with other bytes is refused,
// while such a Content-Type counts as absent.
bool is_readable_header(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

HttpResponse request_hop(const Url& url) {
  if (!url.is_web()) fail("仅支持 http/https PDF 下载链接，已拒绝: {}", url.scheme);
  if (url.has_credentials) fail("拒绝包含凭据 (userinfo) 的下载链接");
  try {
    // With max_redirects at 0 a 3xx comes back to follow_redirects, so the next address meets the
    // scheme and credential checks above and public_hosts_only as well.
    return HttpClient().send({.url = url.text,
                              .headers = {{"User-Agent", std::string(deployment::kUserAgent)}},
                              .total_timeout = 30s,
                              .max_redirects = 0,
                              .public_hosts_only = true});
  } catch (const HttpError& error) {
    fail("下载 PDF 请求失败: {}", error.what());
  }
}

Url redirect_target(const HttpResponse& response) {
  const auto location = response.header("Location");
  if (!location || !is_readable_header(*location)) fail("重定向响应缺少 Location 头");
  // Joining to the response's own address lets a relative target such as "/a.pdf" work.
  return attempt("无效的重定向地址: ", [&] { return response.url().join(*location); });
}

/// Unlike the client's own following, this gives each hop its own time limit and treats every 3xx as a redirect.
HttpResponse follow_redirects(Url url) {
  for (int redirects = 0;; ++redirects) {
    HttpResponse response = request_hop(url);
    if (response.status() / 100 != 3) return response;
    // Tested after the response, so five redirects allow six requests; a sixth redirect fails.
    if (redirects == kMaxRedirects) fail("PDF 下载重定向次数超过上限 ({} 次)", kMaxRedirects);
    url = redirect_target(response);
  }
}

void check_head(const HttpResponse& response, size_t max_bytes) {
  if (!response.ok()) fail("PDF 下载失败，HTTP 状态码: {}", response.status());
  const std::string type =
      is_readable_header(response.header("Content-Type").value_or("")) ? response.media_type() : "";
  if (is_one_of(type, kWebPageTypes) || type.starts_with("image/")) {
    fail("链接返回了非 PDF 内容类型 ({})，可能为网页跳转或付费墙", type);
  }
  if (!type.empty() && !is_one_of(type, kPdfTypes)) fail("不支持的 PDF 响应内容类型: {}", type);
  // An absent length compares as less than the limit and passes; read_pdf then counts the bytes
  // itself.
  if (const auto length = response.content_length(); length > max_bytes) {
    fail("PDF 文件大小 ({} bytes) 超过上限 ({} bytes)", *length, max_bytes);
  }
}

std::string read_pdf(HttpResponse& response, size_t max_bytes) {
  std::string pdf;
  while (const auto piece = attempt("读取 PDF 数据流失败: ", [&] { return response.next_chunk(); })) {
    // The size held never exceeds max_bytes, so the subtraction cannot wrap: with a limit of 100
    // and 90 held, a piece of 11 is refused.
    if (piece->size() > max_bytes - pdf.size()) fail("PDF 文件大小超过上限 ({} bytes)", max_bytes);
    pdf += *piece;
    // The first piece may be shorter than the signature, so the test waits until five bytes are
    // there.
    if (pdf.size() >= kPdfSignature.size() && !pdf.starts_with(kPdfSignature)) {
      fail("下载内容不是有效的 PDF 文件（缺少 %PDF- 文件头）");
    }
  }
  if (pdf.size() < kMinPdfBytes) fail("下载内容过短或不是有效的 PDF 文件（缺少 %PDF- 文件头）");
  return pdf;
}

}  // namespace

std::string download_pdf_guarded(std::string_view url, size_t max_bytes) {
  HttpResponse response = follow_redirects(attempt("无效的 PDF 下载链接: ", [&] { return Url::parse(trim(url)); }));
  check_head(response, max_bytes);
  return read_pdf(response, max_bytes);
}

}  // namespace orvanta::library
