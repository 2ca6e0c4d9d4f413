#include "commands/llm/state.h"

#include "base/text.h"

namespace orvanta::llm {
namespace {

constexpr size_t kMaxCancelMarks = 256;

}  // namespace

GatewayLink LlmStreamState::link(std::string api_key, Duration timeout) const {
  return {.client = chat_client_, .api_key = std::move(api_key), .timeout = timeout, .stop = closing_.get_token()};
}

bool LlmStreamState::take_cancel_mark(const std::string& request_id) {
  return std::erase(requests_.lock()->cancelled, request_id) > 0;
}

std::shared_ptr<StreamRegistration> LlmStreamState::register_running_request(const std::string& request_id,
                                                                             OnCancel on_cancel) {
  const auto requests = requests_.lock();
  if (std::erase(requests->cancelled, request_id) > 0) return nullptr;
  const std::stop_source stop;
  requests->running.insert_or_assign(request_id, RunningRequest{stop, on_cancel});
  return std::make_shared<StreamRegistration>(*this, request_id, stop);
}

bool LlmStreamState::cancel(const std::string& request_id) {
  const auto requests = requests_.lock();
  if (auto entry = requests->running.extract(request_id)) {
    return entry.mapped().stop.request_stop() && entry.mapped().on_cancel == OnCancel::emit_done;
  }
  if (is_blank(request_id) || is_one_of(request_id, requests->cancelled)) return false;
  if (requests->cancelled.size() == kMaxCancelMarks) requests->cancelled.pop_front();
  requests->cancelled.push_back(request_id);
  return false;
}

StreamRegistration::StreamRegistration(LlmStreamState& state, std::string request_id, std::stop_source stop)
    : state_(state),
      request_id_(std::move(request_id)),
      stop_(std::move(stop)),
      on_closing_(state.closing_.get_token(), [this] { stop_.request_stop(); }) {}

StreamRegistration::~StreamRegistration() {
  const auto requests = state_.requests_.lock();
  const auto entry = requests->running.find(request_id_);
  // A newer request may have taken over the id.
  if (entry != requests->running.end() && entry->second.stop == stop_) requests->running.erase(entry);
}

GatewayLink StreamRegistration::link(std::string api_key) const {
  GatewayLink link = state_.link(std::move(api_key), state_.chat_timeout);
  link.stop = stop_.get_token();
  return link;
}

}  // namespace orvanta::llm
