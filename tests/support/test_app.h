// The real core on a fresh profile, called the way the page calls it.
//
//   TestApp app;
//   const Path root = app.open_project();
//   app.call("write_file", {{"path", "a.tex"}, {"content", "x"}});
//   EXPECT_EQ(app.error("read_file", {{"path", "."}}), "Cannot read directory as file");
#pragma once

#include <future>

#include "core/core.h"
#include "support/checks.h"
#include "support/profile.h"

namespace orvanta::test {

using Args = std::vector<Json::Member>;

class EventRecorder {
 public:
  struct Event {
    std::string name;
    Json payload;
  };

  void record(std::string_view name, Json payload);

  std::vector<Event> all() const { return events_.copy(); }
  /// The payloads of the events of that name so far.
  std::vector<Json> named(std::string_view name) const;
  /// The first payload of that name that `matches`, past or to come. Throws when none comes.
  Json wait_for(std::string_view name, const std::function<bool(const Json&)>& matches = nullptr) const;
  void clear() { events_.exchange({}); }

 private:
  Guarded<std::vector<Event>> events_;
};

class TestApp {
 public:
  TestApp() { restart(); }
  ~TestApp() { stop(); }

  /// The command's result, a raw reply as `Bytes`. Throws its error.
  Json call(std::string_view command, Args args = {}) { return start(command, std::move(args)).get(); }
  /// The error of a command that should fail.
  std::string error(std::string_view command, Args args = {});
  /// Starts a command without waiting for it.
  std::future<Json> start(std::string_view command, Args args = {});

  /// Creates a folder in the home folder and opens it as the project.
  Path open_project(const Path& name = "project");
  /// Shuts down, then starts again on the same profile.
  void restart();

  const Path& home() const { return profile_.home(); }
  Core& core() { return *core_; }
  App& app() { return core_->app(); }
  EventRecorder& events() { return events_; }

 private:
  void stop();

  TempProfile profile_;
  EventRecorder events_;
  std::optional<Core> core_;
  EventHub::Subscription subscription_;
};

}  // namespace orvanta::test
