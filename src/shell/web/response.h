// A request that the web view makes under the window's own scheme, and its answer.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

struct WebRequest {
  std::string url;
  std::optional<std::string> range;
};

struct WebResponse {
  int status = 200;
  std::string content_type = "text/plain";
  std::map<std::string, std::string> headers;
  std::string body;
};

/// The path of a request's address, still escaped, without its first "/", its query or its fragment.
std::string_view request_path(std::string_view url);

/// By the leading bytes where they tell, else by the path's ending. What is unknown counts as HTML.
std::string content_type_of(std::string_view leading_bytes, std::string_view path);

}  // namespace orvanta
