/*
 * Builds a request from bytes that arrive in pieces, and formats the response. RequestReader
 * gathers bytes until the blank line that ends the head, parses the head once, then counts
 * everything later as body up to the announced length.
 */
#include "commands/tool_server/http_message.h"

#include "base/error.h"
#include "base/text.h"
#include "platform/http.h"

namespace orvanta::tool_server {
namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";

IncomingRequest parse_head(std::string_view bytes) {
  const std::string head = to_valid_utf8(bytes);
  const auto lines = split(head, "\r\n");
  auto words = split_whitespace(lines.front());
  // A request line with fewer than two words yields an empty method or path instead of an index
  // out of range.
  words.resize(2);
  IncomingRequest request{std::string(words[0]), std::string(words[1])};
  for (size_t i = 1; i < lines.size(); ++i) {
    if (const auto header = split_once(lines[i], ":"))
      request.headers[ascii_lower(trim(header->first))] = trim(header->second);
  }
  return request;
}

}  // namespace

std::string_view IncomingRequest::target_path() const { return std::string_view(path).substr(0, path.find('?')); }

void RequestReader::receive(std::string_view bytes) {
  if (request_) {
    // Takes only what the body still lacks: with a length of 10 and 7 bytes held, 3 are added and
    // the rest is dropped.
    request_->body += bytes.substr(0, length_ - std::min(length_, request_->body.size()));
    return;
  }
  // Steps back four bytes, since the separator may be split between pieces: with 100 bytes held
  // that end in "\r\n\r", the search starts at 96.
  const size_t searched = received_.size() - std::min(received_.size(), kEndOfHead.size());
  received_ += bytes;
  const size_t head_size = received_.find(kEndOfHead, searched);
  if (head_size == std::string::npos) {
    if (received_.size() > kMaxHeadBytes) fail("HTTP header too large");
    return;
  }
  request_ = parse_head(std::string_view(received_).substr(0, head_size));
  length_ = parse_number<size_t>(request_->headers["content-length"]).value_or(0);
  const std::string rest = received_.substr(head_size + kEndOfHead.size());
  received_.clear();
  // With request_ now set, the bytes behind the head take the body branch above.
  receive(rest);
}

std::string format_http_response(int status, std::string_view content_type, std::string_view body) {
  return fmt::format("HTTP/1.1 {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                     http_status_text(status), content_type, body.size(), body);
}

}  // namespace orvanta::tool_server
