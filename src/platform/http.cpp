/*
 * Sends a request and follows its redirects, one HttpTransfer per hop. HttpClient::send waits for
 * each hop's head, then either returns the response or rewrites its own copy of the request for
 * the next address. The returned HttpResponse owns the last transfer, and reading its body is what
 * drives the network from then on. Redirect limits and header filtering live here, while timeouts
 * and stops are enforced inside the transfer.
 */
#include "platform/http.h"

#include <map>

#include "base/text.h"
#include "platform/http_transfer.h"

namespace orvanta {
namespace {

using Kind = HttpError::Kind;

constexpr int kRedirectStatuses[] = {301, 302, 303, 307, 308};

const std::map<int, std::string_view> kReasonPhrases = {
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {204, "No Content"},
    {206, "Partial Content"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {304, "Not Modified"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {413, "Payload Too Large"},
    {416, "Range Not Satisfiable"},
    {422, "Unprocessable Entity"},
    {429, "Too Many Requests"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
};

// Gives the same parse failure a different kind depending on whether the caller's address or a
// server's Location was bad.
Url read_url(Kind when_invalid, const std::function<Url()>& read) {
  try {
    return read();
  } catch (const Error& error) {
    throw HttpError(when_invalid, error.what());
  }
}

/// Services take their keys in headers of any name, so the harmless ones are listed instead.
bool may_cross_origins(std::string_view header) {
  const std::string name = ascii_lower(header);
  return name == "user-agent" || name == "content-type" || name.starts_with("accept");
}

// 301, 302 and 303 turn any method but HEAD into a GET without a body; 307 and 308 repeat the
// request unchanged. Headers dropped at a change of origin stay dropped, even if a later hop leads
// back to the first origin.
void adapt_to_redirect(HttpRequest& request, const HttpResponse& redirect, const Url& target) {
  if (redirect.status() <= 303 && request.method != "HEAD") {
    request.method = "GET";
    request.body.clear();
  }
  if (target.origin() != redirect.url().origin()) {
    std::erase_if(request.headers, [](const auto& header) { return !may_cross_origins(header.first); });
  }
}

}  // namespace

std::string http_status_text(int status) {
  const auto phrase = kReasonPhrases.find(status);
  return phrase == kReasonPhrases.end() ? std::to_string(status) : fmt::format("{} {}", status, phrase->second);
}

HttpResponse::HttpResponse(std::unique_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}
// These are defaulted here because destroying the unique_ptr needs the full HttpTransfer, which
// the header only declares.
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;
HttpResponse::~HttpResponse() = default;

int HttpResponse::status() const { return transfer_->status(); }

const Url& HttpResponse::url() const { return transfer_->url(); }

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [candidate, value] : transfer_->headers()) {
    if (equals_ignore_ascii_case(candidate, name)) return value;
  }
  return std::nullopt;
}

std::string HttpResponse::media_type() const {
  const std::string type = header("Content-Type").value_or("");
  // "Text/HTML; charset=utf-8" gives "text/html".
  return ascii_lower(trim(split(type, ";").front()));
}

std::optional<uint64_t> HttpResponse::content_length() const {
  return parse_number<uint64_t>(header("Content-Length").value_or(""));
}

std::optional<std::string_view> HttpResponse::next_chunk() { return transfer_->next_chunk(); }

std::string HttpResponse::read_body(size_t max_bytes) {
  std::string body;
  while (const auto piece = next_chunk()) {
    // The body never exceeds max_bytes, so the subtraction cannot wrap. With a limit of 10 and 6
    // bytes held, a piece of 4 is accepted and one of 5 throws before it is added.
    if (piece->size() > max_bytes - body.size()) {
      throw HttpError(Kind::too_large, fmt::format("response body exceeds {} bytes", max_bytes));
    }
    body += *piece;
  }
  return body;
}

HttpClient::HttpClient() : connections_(std::make_shared<HttpConnections>()) {}

HttpResponse HttpClient::send(HttpRequest request) const {
  const Deadline total(request.total_timeout);
  // Both deadlines are made once, before the loop, so all hops together share the time to the
  // first byte as well as the total.
  const Deadline first_byte(request.first_byte_timeout);
  Url url = read_url(Kind::invalid_request, [&] { return Url::parse(request.url); });
  for (int redirects = 0;; ++redirects) {
    // This runs before the transfer exists, so a refused hop opens no connection.
    if (request.check_hop) request.check_hop(url);
    auto transfer = std::make_unique<HttpTransfer>(connections_, request, url, total);
    transfer->await_head(first_byte);
    HttpResponse response(std::move(transfer));

    const auto location = response.header("Location");
    if (request.max_redirects == 0 || !location || !is_one_of(response.status(), kRedirectStatuses)) return response;
    // With a limit of 10, ten redirects are followed and the eleventh throws.
    if (redirects == request.max_redirects) throw HttpError(Kind::too_many_redirects, "too many redirects");
    // A relative Location is resolved against the current hop. The response keeps its own copy of
    // the old address, which adapt_to_redirect still needs for comparing origins.
    url = read_url(Kind::invalid_redirect, [&] { return url.join(*location); });
    adapt_to_redirect(request, response, url);
  }
}

}  // namespace orvanta
