// The core with the stand-in gateway as its gateway.
#pragma once

#include <gmock/gmock.h>

#include "commands/llm/state.h"
#include "support/stand_in_gateway.h"
#include "support/test_app.h"

namespace orvanta::llm {

using test::Args;
using test::eventually;
using test::Fault;
using test::GatewayReply;
using test::StandInGateway;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class GatewayTest : public ::testing::Test {
 protected:
  static Json hello() { return R"([{"role": "user", "content": "hello"}])"_json; }

  Json save(Args settings) { return app.call("llm_save_config", {{"config", Json::object(std::move(settings))}}); }
  void shorten_timeout() { app.app().state<LlmStreamState>().chat_timeout = 1s; }

  /// One member of each chat request so far.
  Json sent(std::string_view key) const {
    Json values = Json::array();
    for (const auto& request : gateway.requests()) values.push_back(request.body[key]);
    return values;
  }

  StandInGateway gateway;
  test::TestApp app;
};

}  // namespace orvanta::llm
