#include "commands/tool_server/http_message.h"

#include "base/text.h"
#include "platform/http.h"

namespace orvanta::tool_server {
namespace {

constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;
constexpr std::string_view kEndOfHead = "\r\n\r\n";

IncomingRequest parse_head(std::string_view bytes) {
  const std::string head = to_valid_utf8(bytes);
  const auto lines = split(head, "\r\n");
  auto words = split_whitespace(lines.front());
  words.resize(2);
  IncomingRequest request{std::string(words[0]), std::string(words[1])};
  for (size_t i = 1; i < lines.size(); ++i) {
    if (const auto header = split_once(lines[i], ":"))
      request.headers[ascii_lower(trim(header->first))] = trim(header->second);
  }
  return request;
}

}  // namespace

IncomingRequest read_http_request(const std::function<std::string_view()>& receive) {
  std::string received;
  size_t head_size = 0;
  for (size_t searched = 0; (head_size = received.find(kEndOfHead, searched)) == std::string::npos;) {
    searched = received.size() - std::min(received.size(), kEndOfHead.size());
    if (received.size() > kMaxHeadBytes) fail("HTTP header too large");
    const std::string_view piece = receive();
    if (piece.empty()) fail("EOF");
    received += piece;
  }

  IncomingRequest request = parse_head(std::string_view(received).substr(0, head_size));
  const size_t length = parse_number<size_t>(request.headers["content-length"]).value_or(0);
  if (length > kMaxBodyBytes) fail("HTTP body too large");
  request.body = received.substr(head_size + kEndOfHead.size(), length);
  while (request.body.size() < length) {
    const std::string_view piece = receive();
    if (piece.empty()) break;
    request.body += piece.substr(0, length - request.body.size());
  }
  return request;
}

std::string format_http_response(int status, std::string_view content_type, std::string_view body) {
  return fmt::format("HTTP/1.1 {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                     http_status_text(status), content_type, body.size(), body);
}

}  // namespace orvanta::tool_server
