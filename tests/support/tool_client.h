// Calls the agent's tools the way the agent does, over the endpoint.
#pragma once

#include "platform/http.h"
#include "support/test_app.h"

namespace orvanta::test {

class ToolClient {
 public:
  ToolClient(std::string url, std::string token) : url_(std::move(url)), token_(std::move(token)) {}
  /// Starts the application's tool server if need be.
  explicit ToolClient(TestApp& app);

  /// The tool's answer, parsed. Throws the text of its failure, without "ERROR: ".
  Json call(std::string_view tool, Args args = {}) const;
  std::string error(std::string_view tool, Args args = {}) const;
  /// The answer as the agent reads it.
  std::string text(std::string_view tool, Args args = {}) const;

 private:
  std::string url_;
  std::string token_;
  HttpClient http_;
};

}  // namespace orvanta::test
