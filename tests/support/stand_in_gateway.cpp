/*
 * Answers HTTP requests as a model gateway would, with faults on demand. answer() turns a request
 * into a GatewayRequest, choose_reply() picks a scripted reply, then the responder's, then a
 * built-in one, and the result goes out in pieces, as one JSON body or as a stream of events.
 * Handlers run on several threads, so the script, the recorded requests and the responder are
 * reached through locks or copies. Held replies wait for the next release or for their client to
 * leave.
 */
#include "support/stand_in_gateway.h"

#include <poll.h>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/llm/config.h"

namespace orvanta::test {
namespace {

// "The answer" is streamed as "The ", "answ" and "er", so a client has to join the parts.
constexpr size_t kCharsPerDelta = 4;
constexpr size_t kEmbeddingSize = 64;

// The services, unscripted

Json catalog() {
  const auto model = [](std::string_view id, std::string_view brand, std::string_view tag) {
    return Json::object(
        {{"id", id}, {"label", id}, {"brand", brand}, {"tag", tag}, {"is_default", id == llm::kDefaultChatModel}});
  };
  return Json::object({{"default_fast_model", llm::kDefaultChatModel},
                       {"default_pro_model", "scholar-pro"},
                       {"models", Json::array({model(llm::kDefaultChatModel, "DeepSeek", "默认推荐"),
                                               model("scholar-pro", "Scholar", "深度推理")})}});
}

// A refusal drops the data, so callers may build it before they know whether the request is
// accepted.
GatewayReply account_reply(bool accepted, Json data) {
  if (!accepted) return {.status = 401, .body = Json::object({{"success", false}})};
  return {.body = Json::object({{"success", true}, {"data", std::move(data)}})};
}

Json account() {
  const Json user = Json::object({{"id", 1},
                                  {"username", StandInGateway::kUsername},
                                  {"display_name", "Ada"},
                                  {"balance_usd", 12.5},
                                  {"used_usd", 2.5}});
  return Json::object({{"session_token", StandInGateway::kToken}, {"user", user}, {"catalog", catalog()}});
}

/// Counts words and Chinese characters, so texts that share some lie close together.
std::vector<float> embed(const std::string& text) {
  // The small start value keeps the vector of an empty text from being all zeros, which has no
  // direction to compare.
  std::vector<float> vector(kEmbeddingSize, 0.001f);
  const auto count = [&](std::string_view term) { ++vector[std::hash<std::string_view>{}(term) % kEmbeddingSize]; };
  const std::string lower = ascii_lower(text);
  for (const std::string_view word : split_whitespace(lower)) count(word);
  // Chinese is written without spaces, so a whole phrase counts as one word above; its single
  // characters are what make two phrases similar.
  for (const char32_t c : to_chars(text)) {
    if (is_han(c)) count(from_chars({&c, 1}));
  }
  return vector;
}

// The model services are matched by the end of the path, so they work under any base address.
// Login must come before the general `/zelmar/auth/` case, because it checks a name and password
// while the others need the token that login hands out.
GatewayReply unscripted_reply(const GatewayRequest& request) {
  const std::string& path = request.path;
  if (path.ends_with("/chat/completions")) return {.text = "OK"};
  if (path.ends_with("/models")) return {.body = Json::object({{"data", catalog()["models"]}})};
  if (path.ends_with("/embeddings")) {
    Json data = Json::array();
    for (const Json& text : request.body["input"].items()) {
      data.push_back(Json::object({{"index", data.items().size()}, {"embedding", embed(text.text())}}));
    }
    return {.body = Json::object({{"data", data}})};
  }
  if (path == "/zelmar/catalog") return account_reply(true, catalog());
  if (path == "/zelmar/auth/login") {
    return account_reply(request.body["username"].text() == StandInGateway::kUsername &&
                             request.body["password"].text() == StandInGateway::kPassword,
                         account());
  }
  if (path.starts_with("/zelmar/auth/")) {
    // Comparing the end lets a scheme such as "Bearer " stand before the token.
    return account_reply(request.authorization.ends_with(StandInGateway::kToken), account());
  }
  return {.status = 404, .body = "not found"};
}

// A model's answer on the wire

Json tool_calls_of(const GatewayReply& reply) {
  Json calls;
  for (const ScriptedToolCall& call : reply.tool_calls) {
    calls.push_back(
        Json::object({{"index", calls.items().size()},
                      {"id", "call_" + hex_encode(random_bytes(6))},
                      {"type", "function"},
                      {"function", Json::object({{"name", call.name}, {"arguments", call.arguments.dump()}})}}));
  }
  return calls;
}

std::string finish_reason_of(const GatewayReply& reply) {
  // A scripted reason wins, even over the presence of tool calls.
  return reply.finish_reason.value_or(reply.tool_calls.empty() ? "stop" : "tool_calls");
}

Json whole_answer(const GatewayReply& reply) {
  Json message = Json::object({{"role", "assistant"}, {"content", reply.text}});
  if (!reply.reasoning.empty()) message.set("reasoning_content", reply.reasoning);
  if (!reply.tool_calls.empty()) message.set("tool_calls", tool_calls_of(reply));
  const Json choice = Json::object({{"index", 0}, {"message", message}, {"finish_reason", finish_reason_of(reply)}});
  return Json::object({{"choices", Json::array({choice})}});
}

// Reasoning comes first, then the text, then the tool calls together in one event. The closing
// events are left to stream_ending(), so that a break or stall can fall between the two.
std::vector<std::string> answer_deltas(const GatewayReply& reply) {
  std::vector<std::string> events;
  const auto spell_out = [&](const char* key, std::string_view text) {
    for (std::string_view part; !(part = first_chars(text, kCharsPerDelta)).empty(); text.remove_prefix(part.size())) {
      events.push_back(stream_event(Json::object({{key, part}})));
    }
  };
  spell_out("reasoning_content", reply.reasoning);
  spell_out("content", reply.text);
  if (!reply.tool_calls.empty()) events.push_back(stream_event(Json::object({{"tool_calls", tool_calls_of(reply)}})));
  return events;
}

std::string stream_ending(const GatewayReply& reply) {
  // The finish reason comes with an empty delta, and the usage in an event without choices, so a
  // client must not expect a choice in every event.
  return stream_event(Json::object(), finish_reason_of(reply)) +
         "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":1200,\"completion_tokens\":80}}\n\ndata: [DONE]\n\n";
}

// Requests

bool asks_for_title(const GatewayRequest& request) {
  return request.body["messages"][0]["content"].text().starts_with("You are a title generator");
}

// Path, `when_body` and `when` must all agree. `when_body` may occur anywhere in the body, `when`
// just in the last message, so a reply can wait for a certain turn of a conversation.
bool fits(const GatewayReply& reply, const GatewayRequest& request) {
  const Json::Array& messages = request.body["messages"].items();
  const auto mentions = [](const Json& value, const std::string& text) {
    // The search runs over JSON text, so the wanted text is escaped the same way and loses its
    // outer quotes: say "hi" is looked for as say \"hi\".
    const std::string quoted = Json(text).dump();
    return text.empty() || contains(value.dump(), quoted.substr(1, quoted.size() - 2));
  };
  return request.path.ends_with(reply.path) && mentions(request.body, reply.when_body) &&
         mentions(messages.empty() ? Json() : messages.back(), reply.when);
}

/// The server library keeps a request's socket to itself, so it is found by its two ports.
int socket_of(const httplib::Request& request) {
  for (const DirEntry& entry : list_dir("/proc/self/fd")) {
    const int socket = parse_number<int>(entry.name).value();
    const auto port = [socket](auto ask) {
      sockaddr_in address{};
      socklen_t size = sizeof address;
      return ask(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0 ? ntohs(address.sin_port) : -1;
    };
    // A client in this same process holds the other end with the two ports swapped, so it is not
    // taken for the server's. Descriptors that are no sockets give -1 and do not match.
    if (port(getpeername) == request.remote_port && port(getsockname) == request.local_port) return socket;
  }
  return -1;
}

}  // namespace

std::string stream_event(const Json& delta, const Json& finish_reason) {
  const Json choice = Json::object({{"index", 0}, {"delta", delta}, {"finish_reason", finish_reason}});
  return fmt::format("data: {}\n\n", Json::object({{"choices", Json::array({choice})}}).dump());
}

StandInGateway::StandInGateway()
    : server_([this](const auto& request, auto& response) { answer(request, response); }) {}

void StandInGateway::script(const std::vector<GatewayReply>& replies) {
  // New replies go behind those still waiting, and the first that fits is taken.
  std::ranges::copy(replies, std::back_inserter(*script_.lock()));
}

void StandInGateway::reset() {
  // Script and record are emptied before the release. A held request has already chosen its reply,
  // so it goes on with that one; the responder stays in place.
  script_.exchange({});
  requests_.exchange({});
  release();
}

std::vector<GatewayRequest> StandInGateway::requests(std::string_view path) const {
  auto seen = requests_.copy();
  // An empty path is the end of every path and so keeps all requests.
  std::erase_if(seen, [path](const GatewayRequest& request) { return !request.path.ends_with(path); });
  return seen;
}

GatewayReply StandInGateway::choose_reply(const GatewayRequest& request) {
  // Title requests return before the record and the script are touched, so they neither show up in
  // requests() nor use up a reply meant for the conversation.
  if (asks_for_title(request)) return {.text = "A title"};
  requests_.lock()->push_back(request);
  {
    // The lock covers both search and removal, so two requests at once cannot take the same
    // single-use reply. It ends with this block, before a responder runs, which may take long.
    const auto script = script_.lock();
    const auto found = std::ranges::find_if(*script, [&](const GatewayReply& reply) { return fits(reply, request); });
    if (found != script->end()) {
      // Copied first, because erasing destroys the element that `found` points to.
      GatewayReply reply = *found;
      if (!reply.repeat) script->erase(found);
      return reply;
    }
  }
  const Responder responder = responder_.copy();
  // The responder is asked just for requests that a default reply would fit; when it returns
  // nothing, the built-in answer follows.
  const auto reply = responder && fits({}, request) ? responder(request) : std::nullopt;
  return reply ? *reply : unscripted_reply(request);
}

void StandInGateway::answer(const httplib::Request& http_request, httplib::Response& response) {
  // A body that is no JSON becomes null instead of failing the request.
  const GatewayRequest request{http_request.method, http_request.path, http_request.get_header_value("Authorization"),
                               Json::try_parse(http_request.body).value_or(Json())};
  GatewayReply reply = choose_reply(request);
  const int socket = reply.fault == Fault::none ? -1 : socket_of(http_request);
  // Nothing has been sent yet, so the client waits without even a status line. After a release the
  // reply goes out as usual.
  if (reply.fault == Fault::hang) hold(socket);

  // A model's answer is composed only for status 200 without a scripted body or pieces. Scripted
  // pieces are streamed as they are and get no ending, so a script can send broken events.
  const bool is_answer = reply.status == 200 && reply.body.is_null() && reply.pieces.empty();
  const bool streams = !reply.pieces.empty() || (is_answer && request.body["stream"].as_bool() == true);
  const std::string ending = is_answer && streams ? stream_ending(reply) : "";
  if (is_answer && streams) reply.pieces = answer_deltas(reply);
  if (is_answer && !streams) reply.body = whole_answer(reply);
  // A body that is a string goes out as plain text, without JSON quotes; any other is dumped.
  if (!reply.body.is_null()) reply.pieces = {reply.body.as_string().value_or(reply.body.dump())};

  response.status = reply.status;
  const std::string type = reply.content_type.value_or(streams ? "text/event-stream" : "application/json");
  // The library calls this after answer() has returned, hence the captures by value.
  response.set_chunked_content_provider(type, [this, reply, socket, ending](size_t, httplib::DataSink& sink) {
    send_pieces(reply, socket, sink);
    // Returning false drops the connection without the final chunk, so the client can tell a break
    // from a proper end.
    if (reply.fault == Fault::break_before_end) return false;
    if (!ending.empty()) sink.write(ending.data(), ending.size());
    sink.done();
    return true;
  });
}

void StandInGateway::send_pieces(const GatewayReply& reply, int socket, httplib::DataSink& sink) {
  for (const std::string& piece : reply.pieces) {
    // An empty piece sends nothing but still costs its delay; a failed write means that the client
    // has gone.
    if (!piece.empty() && !sink.write(piece.data(), piece.size())) return;
    std::this_thread::sleep_for(Duration(reply.piece_delay_ms));
  }
  if (reply.fault == Fault::stall_before_end) hold(socket);
  // The endless fault writes 64 KiB blocks until a write fails, so it lasts as long as the client
  // keeps reading.
  const std::string filler(64 * 1024, 'x');
  while (reply.fault == Fault::endless && sink.write(filler.data(), filler.size())) continue;
}

void StandInGateway::hold(int socket) {
  // The count is noted before `held_` rises, so a test that sees the held reply and then releases
  // it cannot be missed. One release frees all that are waiting, and earlier ones do not count.
  const int releases = releases_;
  ++held_;
  // Each poll waits up to 10 ms and reports a client that hangs up. When no socket was found the
  // descriptor is -1, which poll ignores, so then only a release ends the wait.
  pollfd client{.fd = socket, .events = POLLRDHUP};
  while (releases_ == releases && poll(&client, 1, 10) <= 0) continue;
  --held_;
}

}  // namespace orvanta::test
