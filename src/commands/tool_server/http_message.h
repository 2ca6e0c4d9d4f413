// The little of HTTP/1.1 that the endpoint speaks: one request a connection, its body known only by Content-Length.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace orvanta::tool_server {

struct IncomingRequest {
  std::string method;
  std::string path;
  /// Names in lower case; the last of a name wins.
  std::map<std::string, std::string> headers;
  std::string body;
};

/// `receive` gives the next bytes, or none at the end. Throws `Error` when the head is incomplete or over 64 KiB, or
/// the body is said to be over 8 MiB. A body that ends early is used as it is.
IncomingRequest read_http_request(const std::function<std::string_view()>& receive);

std::string format_http_response(int status, std::string_view content_type, std::string_view body);

}  // namespace orvanta::tool_server
