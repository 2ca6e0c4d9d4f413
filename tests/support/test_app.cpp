/*
 * Calls the core with JSON text, as the page does, and turns its reply callback into a future.
 * Events from the core's hub are parsed and stored under a lock, where tests look up past ones or
 * wait for new ones.
 */
#include "support/test_app.h"

namespace orvanta::test {

void EventRecorder::record(std::string_view name, Json payload) {
  events_.lock()->push_back({std::string(name), std::move(payload)});
}

std::vector<Json> EventRecorder::named(std::string_view name) const {
  std::vector<Json> payloads;
  const auto events = events_.lock();
  for (const Event& event : *events) {
    if (event.name == name) payloads.push_back(event.payload);
  }
  return payloads;
}

// Each try searches the whole record again, so an event that came before the call counts too.
Json EventRecorder::wait_for(std::string_view name, const std::function<bool(const Json&)>& matches) const {
  Json found;
  const bool came = eventually([&] {
    for (Json& payload : named(name)) {
      if (matches && !matches(payload)) continue;
      found = std::move(payload);
      return true;
    }
    return false;
  });
  if (!came) fail("no such \"{}\" event among {}", name, Json(named(name)).dump());
  return found;
}

std::string TestApp::error(std::string_view command, Args args) {
  return error_of([&] { call(command, std::move(args)); });
}

std::future<Json> TestApp::start(std::string_view command, Args args) {
  // Shared with the callback, which may run after start() has returned.
  const auto reply = std::make_shared<std::promise<Reply>>();
  auto pending = reply->get_future();
  core_->dispatch(command, JsonText{Json::object(std::move(args)).dump()},
                  [reply](Reply answer) { reply->set_value(std::move(answer)); });
  // A future from `std::async` waits in its destructor, so dropping it unread still blocks until
  // the reply comes.
  return std::async(std::launch::async, [pending = std::move(pending)]() mutable {
    auto [kind, body] = pending.get();
    if (kind == Reply::Kind::error) throw Error(body);
    return kind == Reply::Kind::bytes ? Json(Bytes{std::move(body)}) : Json::parse(body);
  });
}

Path TestApp::open_project(const Path& name) {
  Path root = home() / name;
  create_dirs(root);
  call("set_project_path", {{"path", root}});
  return root;
}

// `events_` outlives the core, so wait_for() can match an event from before the restart unless the
// test calls clear() first.
void TestApp::restart() {
  stop();
  core_.emplace();
  subscription_ = app().events().listen(
      [this](std::string_view name, std::string_view payload) { events_.record(name, Json::parse(payload)); });
}

// The subscription ends before the core whose event hub it listens to.
void TestApp::stop() {
  subscription_.reset();
  core_.reset();
}

}  // namespace orvanta::test
