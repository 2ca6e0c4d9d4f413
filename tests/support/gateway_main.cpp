// orvanta-gateway: the stand-in gateway as a process. It prints its address and that of a control server as one line of
// JSON, and ends with its input. tests/e2e/support/gateway.mjs is the other side.
#include <iostream>

#include "platform/http.h"
#include "platform/signals.h"
#include "support/stand_in_gateway.h"

namespace orvanta::test {
namespace {

StandInGateway::Responder responder_at(const std::string& url) {
  return [url](const GatewayRequest& request) {
    auto response = HttpClient().send({.method = "POST", .url = url, .body = Json(request).dump()});
    return Json::parse(response.read_body(SIZE_MAX)).get<std::optional<GatewayReply>>();
  };
}

Json control(StandInGateway& gateway, std::string_view action, const Json& argument) {
  if (action == "/requests") return gateway.requests(argument.text());
  if (action == "/held") return gateway.held_replies();
  if (action == "/script") gateway.script(argument.get<std::vector<GatewayReply>>());
  if (action == "/respond") gateway.respond_with(responder_at(argument.text()));
  if (action == "/release") gateway.release();
  if (action == "/reset") gateway.reset();
  return {};
}

void serve_until_end_of_input() {
  ignore_broken_pipes();
  StandInGateway gateway;
  const LocalServer controller([&](const httplib::Request& request, httplib::Response& response) {
    try {
      response.body = control(gateway, request.path, Json::parse(request.body)).dump();
    } catch (const Error& error) {
      response.status = 400;
      response.body = error.what();
    }
  });
  std::cout << Json::object({{"url", gateway.url()}, {"control", controller.url()}}) << std::endl;
  std::cin.ignore(std::numeric_limits<std::streamsize>::max());
  std::_Exit(0);
}

}  // namespace
}  // namespace orvanta::test

int main() { orvanta::test::serve_until_end_of_input(); }
