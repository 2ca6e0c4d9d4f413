// Plays the language-model gateway and the account service on loopback, for the core and for the real agent. While one
// exists, NERITH_GATEWAY_URL points at it. Unscripted, a chat is answered "OK", texts get vectors made from their
// words, and the account `kUsername` signs in with `kPassword`.
//
//   StandInGateway gateway;
//   gateway.script({{.status = 503, .body = "busy"}, {.tool_calls = {{"read", arguments}}}, {.text = "Done."}});
//
// End-to-end tests run it as the process orvanta-gateway, through tests/e2e/support/gateway.mjs.
#pragma once

#include <atomic>

#include "base/clock.h"
#include "base/record.h"
#include "support/local_server.h"
#include "support/profile.h"

namespace orvanta::test {

struct ScriptedToolCall {
  std::string name;
  Json arguments = Json::object();
};
ORVANTA_RECORD(ScriptedToolCall, or_default, name, arguments)

/// The first two wait until the client hangs up, or `release` lets the reply go on.
enum class Fault { none, hang, stall_before_end, break_before_end, endless };
ORVANTA_ENUM(Fault, none, hang, stall_before_end, break_before_end, endless)

/// A request takes the first scripted reply that fits it.
struct GatewayReply {
  /// The end of the request's path.
  std::string path = "/chat/completions";
  /// Text in the chat's last message.
  std::string when;
  /// Text anywhere in the request's body, such as a phrase of an agent's prompt.
  std::string when_body;
  /// Otherwise the reply is used up by one request.
  bool repeat = false;

  /// A model's answer, whole or as an event stream, as the request asks.
  std::string text;
  std::string reasoning;
  std::vector<ScriptedToolCall> tool_calls;
  std::optional<std::string> finish_reason;

  /// In place of an answer: a body (text as it stands, any other value as JSON), or pieces that are sent one by one.
  int status = 200;
  Json body;
  std::vector<std::string> pieces;
  /// By default an event stream's when the reply comes in pieces, else JSON's.
  std::optional<std::string> content_type;

  int piece_delay_ms = 0;
  Fault fault = Fault::none;
};
ORVANTA_RECORD(GatewayReply, camel_case | or_default, path, when, when_body, repeat, text, reasoning, tool_calls,
               finish_reason, status, body, pieces, content_type, piece_delay_ms, fault)

struct GatewayRequest {
  std::string method;
  std::string path;
  std::string authorization;
  /// Null when it is no JSON.
  Json body;
};
ORVANTA_RECORD(GatewayRequest, camel_case, method, path, authorization, body)

/// One line of an event stream, whose first choice has this delta.
std::string stream_event(const Json& delta, const Json& finish_reason = {});

class StandInGateway {
 public:
  static constexpr const char* kUsername = "ada";
  static constexpr const char* kPassword = "analytical engine";
  static constexpr const char* kToken = "zlm_0123456789abcdef";

  using Responder = std::function<std::optional<GatewayReply>(const GatewayRequest&)>;

  StandInGateway();
  ~StandInGateway() { release(); }

  std::string url() const { return server_.url("/zelmar/v1"); }

  /// Adds to the script. The agent's requests for a session title never take from it.
  void script(const std::vector<GatewayReply>& replies);
  /// Asked about the chats that the script has no reply for.
  void respond_with(Responder responder) { responder_.exchange(std::move(responder)); }
  /// Forgets the script and the requests seen.
  void reset();

  /// Those whose path ends so, in order.
  std::vector<GatewayRequest> requests(std::string_view path = "/chat/completions") const;

  /// Replies that are waiting in a hang or a stall, with their client still connected.
  int held_replies() const { return held_; }
  void release() { ++releases_; }

 private:
  void answer(const httplib::Request& http_request, httplib::Response& response);
  GatewayReply choose_reply(const GatewayRequest& request);
  void send_pieces(const GatewayReply& reply, int socket, httplib::DataSink& sink);
  void hold(int socket);

  Guarded<std::vector<GatewayReply>> script_;
  Guarded<Responder> responder_;
  Guarded<std::vector<GatewayRequest>> requests_;
  std::atomic<int> held_ = 0;
  std::atomic<int> releases_ = 0;
  LocalServer server_;
  ScopedEnv address_{"NERITH_GATEWAY_URL", url()};
};

}  // namespace orvanta::test
