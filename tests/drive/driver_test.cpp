/*
 * Drives the core as a separate process over lines of JSON and checks that replies, events and
 * errors come back properly, that bad input does not end it, and that a signal ends it cleanly.
 */
#include "support/driver.h"

#include <gmock/gmock.h>

#include <csignal>

namespace orvanta::test {
namespace {

TEST(Driver, CarriesRepliesBytesErrorsAndEvents) {
  const TempProfile profile;
  const Path root = put_file(profile.home() / "project/a.bin", "\x01\xFF").parent_path();
  Driver driver;
  driver.call("set_project_path", {{"path", root}});
  // Watching must begin before the file is created, or there would be no event to wait for.
  driver.call("watch_directory", {{"path", "."}});
  driver.call("create_file", {{"path", "b.tex"}});

  driver.send_line(R"({"id": "mine", "cmd": "nothing"})");
  EXPECT_EQ(driver.next_reply().dump(), R"({"error":"Command nothing not found","id":"mine"})");
  // Requests go on while the event is awaited, so replies and events must be told apart.
  EXPECT_TRUE(eventually([&] {
    EXPECT_EQ(driver.call("read_binary_file", {{"path", "a.bin"}}), "[1,255]"_json);
    return !driver.events().all().empty();
  }));
  EXPECT_EQ(driver.events().wait_for("file-changed"), R"({"path":"b.tex","kind":"create"})"_json);
  EXPECT_TRUE(driver.finish().success());
}

TEST(Driver, AnswersAMalformedLineAndLives) {
  const TempProfile profile;
  Driver driver;
  // Cut-off JSON, a non-object, invalid UTF-8, a command that is no string, and nesting 100,000
  // deep.
  for (const std::string& line :
       std::vector<std::string>{"{oops", "[]", "\xFF", R"({"cmd":7})", std::string(100'000, '[')}) {
    driver.send_line(line);
    EXPECT_THAT(driver.next_reply()["error"].text(), testing::StartsWith("invalid request: "));
  }
  driver.send_line(R"({"id": 1, "cmd": "stop_watch"})");
  EXPECT_EQ(driver.next_reply(), R"({"id":1,"ok":null})"_json);
}

TEST(Driver, ASignalIsAnOrderlyExit) {
  const TempProfile profile;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    Driver driver;
    // The reply shows that the core is up before it is signalled.
    driver.call("stop_watch");
    kill(driver.process().pid(), signal);
    EXPECT_TRUE(driver.process().wait().success()) << signal;
  }
}

}  // namespace
}  // namespace orvanta::test
