// The little of HTTP/1.1 that the endpoint speaks: one request a connection, its body known only by Content-Length.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::tool_server {

inline constexpr size_t kMaxHeadBytes = 64 * 1024;
inline constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;

struct IncomingRequest {
  std::string method;
  std::string path;
  /// Names in lower case; the last of a name wins.
  std::map<std::string, std::string> headers;
  std::string body;

  /// The request target without its query.
  std::string_view target_path() const;
};

/// Collects one request from the bytes as they arrive, so that its head can be judged before its body is read.
class RequestReader {
 public:
  /// Takes the next bytes. Throws `Error` when the head grows over 64 KiB.
  void receive(std::string_view bytes);

  /// The request with the body received so far, once its head is complete.
  const std::optional<IncomingRequest>& head() const { return request_; }
  /// What the head says; 0 when it says nothing that can be read.
  size_t content_length() const { return length_; }
  bool has_whole_body() const { return request_ && request_->body.size() >= length_; }

  /// The request, its body cut to its length. A body that ended early is used as it is.
  IncomingRequest take() { return std::move(*request_); }

 private:
  std::string received_;
  std::optional<IncomingRequest> request_;
  size_t length_ = 0;
};

std::string format_http_response(int status, std::string_view content_type, std::string_view body);

}  // namespace orvanta::tool_server
