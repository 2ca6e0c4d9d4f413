/*
 * Takes the text of a page's call apart line by line, passes it through the gate and dispatches it
 * to the core's table or the plug-ins'. Replies go back as tagged text, while raw bytes stay here
 * under a ticket until the page has fetched the last piece. Events come in on the emitting thread
 * and gather in one text under `events_mutex_` until `take_events` empties it. Each batch taken
 * must later be reported to `events_handled`, because unreported bytes count against the backlog
 * and slow the emitters.
 */
#include "shell/page_channel.h"

#include "base/crypto.h"
#include "base/deployment.h"
#include "shell/gate.h"
#include "shell/plugins/plugins.h"
#include "shell/web/front_end.h"
#include "shell/web/scoped_file.h"

namespace orvanta {
namespace {

constexpr std::string_view kFetchPiece = "channel|fetch";
// Not a multiple of three, so the base64 pieces cannot be joined as text; each has to be decoded
// by itself.
constexpr size_t kRawPieceBytes = 512 * 1024;

// Counts both the events still waiting here and those the page has taken but not reported as
// handled.
constexpr size_t kMaxBacklog = 2 * 1024 * 1024;
/// Bounded, because the window's thread, which ends a pause, may itself be waiting for the emitter.
constexpr Duration kLongestPause = 250ms;

// Cuts the first line off `text`: "a\nb\n{}" gives "a" and leaves "b\n{}". Without a line break
// the whole text is the line and nothing is left.
std::string take_line(std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  text.erase(0, line.size() + 1);
  return line;
}

}  // namespace

// The subscription is the last member, so events can arrive only once the mutex and the buffer
// exist, and it is the first to go on destruction. `app` and `commands` are held by reference and
// must outlive the channel.
PageChannel::PageChannel(App& app, const CommandTable& commands, AppContext context,
                         std::function<void()> on_events_waiting)
    : app_(app),
      commands_(commands),
      context_(std::move(context)),
      key_(hex_encode(random_bytes(16))),
      on_events_waiting_(std::move(on_events_waiting)),
      subscription_(app.events().listen([this](auto name, auto payload) { queue_event(name, payload); })) {
  plugins::register_commands(plugin_commands_);
}

Json PageChannel::bridge_settings() const {
  return Json::object({{"key", key_},
                       {"origin", context_.origin},
                       {"assetOrigin", kAssetOrigin},
                       {"gatewayUrl", deployment::gateway_url()}});
}

void PageChannel::call(std::string_view page_url, std::string message, std::function<void(std::string)> respond) {
  // The key line must be taken off before the origin is looked at. With the operands swapped, a
  // foreign origin would leave the key in the message to be read as the command.
  const bool is_own_page = equals_in_constant_time(take_line(message), key_) && has_origin(page_url, context_.origin);
  const std::string command = take_line(message);
  try {
    check_front_end_call(command, kMainWindow.label, is_own_page ? CallOrigin::local : CallOrigin::remote);
  } catch (const Error& refusal) {
    return respond(encode({Reply::Kind::error, refusal.what()}));
  }
  // Answered here, past the gate but before any table; what is left of the message is the ticket.
  if (command == kFetchPiece) return respond(next_raw_piece(message));
  const CommandTable& table = is_plugin_command(command) ? plugin_commands_ : commands_;
  table.dispatch(app_, command, JsonText{std::move(message)},
                 [this, respond = std::move(respond)](Reply reply) { respond(encode(std::move(reply))); });
}

std::string PageChannel::encode(Reply reply) {
  if (reply.kind != Reply::Kind::bytes) return (reply.kind == Reply::Kind::json ? 'j' : 'e') + std::move(reply.body);
  const std::string ticket = uuid_v4();
  const size_t size = reply.body.size();
  // Stored before the reply goes out, so that the page's first fetch finds it. Empty bytes are not
  // stored, since no fetch would come to remove them.
  if (size > 0) raw_replies_.lock()->emplace(ticket, RawReply{std::move(reply.body)});
  return fmt::format("b{} {}", size, ticket);
}

/// Empty when nothing waits under the ticket.
std::string PageChannel::next_raw_piece(std::string_view ticket) {
  const auto replies = raw_replies_.lock();
  const auto found = replies->find(ticket);
  if (found == replies->end()) return "";
  auto& [bytes, served] = found->second;
  std::string piece = base64_encode(std::string_view(bytes).substr(served, kRawPieceBytes));
  // A reply of 1,300,000 bytes goes out as 524,288, 524,288 and 251,424. `served` then stands at
  // 1,572,864, past the end, and the entry is erased, so a further fetch gets an empty answer.
  served += kRawPieceBytes;
  if (served >= bytes.size()) replies->erase(found);
  return piece;
}

void PageChannel::queue_event(std::string_view name, std::string_view payload) {
  if (!app_.state<plugins::PageListeners>().listens_to(name)) return;
  std::unique_lock lock(events_mutex_);
  // When the pause runs out the event is queued all the same: the limit slows emitters but loses
  // nothing.
  page_caught_up_.wait_for(lock, kLongestPause,
                           [&] { return waiting_events_.size() + bytes_with_page_ < kMaxBacklog; });
  const bool is_first = waiting_events_.empty();
  waiting_events_ += fmt::format("{}[{},{}]", is_first ? "" : ",", Json(name).dump(), payload);
  // Only the step from empty to not empty is announced; later events join the batch already
  // announced. The callback runs with `events_mutex_` held, so it must not call `take_events`
  // itself.
  if (is_first) on_events_waiting_();
}

std::string PageChannel::take_events() {
  const std::lock_guard lock(events_mutex_);
  std::string events = '[' + std::exchange(waiting_events_, {}) + ']';
  // The brackets are counted too, so the page has to report the size of the whole array text, 2
  // for "[]".
  bytes_with_page_ += events.size();
  return events;
}

void PageChannel::events_handled(size_t bytes) {
  const std::lock_guard lock(events_mutex_);
  // The reports together must not exceed what `take_events` counted, because the unsigned total
  // would wrap round to a huge backlog.
  bytes_with_page_ -= bytes;
  page_caught_up_.notify_all();
}

WebResponse PageChannel::serve(const WebRequest& request) {
  if (has_origin(request.url, kBundleOrigin)) return serve_front_end(context_, request.url);
  if (!has_origin(request.url, kAssetOrigin)) return {.status = 404};
  WebResponse response = serve_scoped_file(app_.asset_scope(), request);
  // Files come from another origin than the page, which could not read them by fetch without this
  // header.
  response.headers["Access-Control-Allow-Origin"] = context_.origin;
  return response;
}

void PageChannel::forget_page() {
  app_.state<plugins::PageListeners>().clear();
  raw_replies_.exchange({});
}

std::string print_page_commands(const CommandTable& commands) {
  // A table of its own, so that the list can be printed without a channel or an application.
  CommandTable plugin_commands;
  plugins::register_commands(plugin_commands);
  std::vector<Json::Member> described = commands.describe().members();
  std::ranges::copy(plugin_commands.describe().members(), std::back_inserter(described));
  std::ranges::sort(described, {}, &Json::Member::first);
  std::string text = "{";
  for (const auto& [name, description] : described) {
    // A size of 1 means that only the opening brace is there, so the first entry gets no comma.
    text += fmt::format("{}\n  {}: {}", text.size() == 1 ? "" : ",", Json(name).dump(), description.dump());
  }
  return text + "\n}\n";
}

}  // namespace orvanta
