// Terminal sessions with a real shell on a real pseudo-terminal.
#include <gmock/gmock.h>

#include "base/text.h"
#include "platform/process_tree.h"
#include "support/driver.h"

namespace orvanta::test {
namespace {

using testing::HasSubstr;

// Drives sessions through the commands and reads them back from the recorded events. Events of all
// sessions are kept together, so every helper picks out its own by id.
class Terminal : public testing::Test {
 protected:
  std::string spawn(const Json& shell = "bash") {
    return app.call("spawn_pty", {{"cwd", app.home()}, {"cols", 80}, {"rows", 24}, {"shell", shell}}).text();
  }

  // The script takes the place of the shell, so the session ends when the script does.
  std::string run_script(std::string_view body) { return spawn(put_script(app.home() / "script", body)); }

  void type(const std::string& id, const std::string& data) { app.call("write_pty", {{"id", id}, {"data", data}}); }

  // Joins the runs received so far, because a text may be split between two events and would be
  // missed if each were searched alone.
  std::string output(const std::string& id) {
    std::string text;
    for (const Json& run : app.events().named("pty-output")) text += run["id"] == Json(id) ? run["data"].text() : "";
    return text;
  }

  bool shows(const std::string& id, std::string_view text) {
    return eventually([&] { return contains(output(id), text); });
  }

  // Waits until the session has ended. A test that reads output() afterwards needs no further
  // waiting.
  Json exit_code(const std::string& id) {
    return app.events().wait_for("pty-exit", [&](const Json& exit) { return exit["id"] == Json(id); })["code"];
  }

  /// Starts a job that ignores the hang-up and leaves the session, and gives its process id.
  int start_stubborn_job(const std::string& id) {
    // $$ stays the process id after exec, so the file names the sleep that remains, and an ignored
    // HUP stays ignored as well. The terminal echoes the typed line, but that shows 6*7; only the
    // running job can print job-42. The id is written before that, so the file is complete once
    // the text appears.
    type(id, "setsid sh -c 'trap \"\" HUP; echo $$ > pid; echo job-$((6*7)); exec sleep 600' &\n");
    EXPECT_TRUE(shows(id, "job-42"));
    return parse_number<int>(trim(read_text(app.home() / "pid"))).value();
  }

  TestApp app;
};

TEST_F(Terminal, ShellSeesItsSizeFolderAndInterrupts) {
  const std::string id = spawn();
  type(id, "stty size; echo $TERM/$COLORTERM/$PWD\n");
  // stty prints rows before columns, and the terminal turns each newline into a carriage return
  // and a newline.
  EXPECT_TRUE(shows(id, fmt::format("24 80\r\nxterm-256color/truecolor/{}", app.home())));
  app.call("resize_pty", {{"id", id}, {"cols", 132}, {"rows", 50}});
  // Reads the size after the resize, then stays in the foreground so that the interrupt has
  // something to stop.
  type(id, "sh -c 'stty size; exec sleep 600'\n");
  ASSERT_TRUE(shows(id, "50 132"));
  type(id, "\3");
  // The terminal may discard pending input when it handles the interrupt, so the line is typed
  // again at each attempt until its result shows.
  EXPECT_TRUE(eventually([&] {
    type(id, "echo back-$((6*7))\n");
    return contains(output(id), "back-42");
  }));
}

TEST_F(Terminal, ExitIsReportedOnceAfterAllOutputAndEndsWhatWasLeft) {
  const std::string id = spawn();
  const int job = start_stubborn_job(id);
  // The shell leaves right after a burst of output, so an exit event sent before the reader is
  // done would cut off the last lines.
  type(id, "seq 20000; exit 3\n");
  EXPECT_EQ(exit_code(id), Json(3));
  EXPECT_THAT(output(id), HasSubstr("19999\r\n20000\r\n"));
  EXPECT_EQ(app.events().named("pty-exit").size(), 1);
  EXPECT_EQ(app.events().all().back().name, "pty-exit");
  // The job has left the shell's session and ignores the hang-up, so ending it takes more than
  // closing the terminal.
  EXPECT_FALSE(is_process_running(job));
  EXPECT_EQ(app.error("write_pty", {{"id", id}, {"data", "x"}}), "PTY instance not found: " + id);
}

TEST_F(Terminal, TextArrivesWholeInBoundedRuns) {
  std::string text;
  while (text.size() < 1'000'000) text += "研究方法𠮷a";
  // Adds a byte that is never valid and a character cut off after two of its three bytes. Each
  // becomes one replacement character, the second only once the output has ended.
  const std::string id = run_script(fmt::format("cat {}", put_file(app.home() / "text", text + "\xFFx\xE7\xA0")));
  EXPECT_EQ(exit_code(id), Json(0));
  // A plain truth check, so that a failure does not print a megabyte of text.
  EXPECT_TRUE(output(id) == text + "\uFFFDx\uFFFD");
  for (const Json& run : app.events().named("pty-output")) {
    EXPECT_THAT(run["data"].text().size(), testing::AllOf(testing::Gt(0), testing::Le(32767 + 4099)));
  }
}

TEST_F(Terminal, ShellIsTheFirstCandidateThatExists) {
  const ScopedEnv login_shell("SHELL", put_script(app.home() / "login", "echo login"));
  // Blanks and quotes around the setting are removed, while the blank inside the path stays.
  EXPECT_TRUE(shows(spawn(fmt::format(" \"{}\" ", put_script(app.home() / "my shell", "echo chosen"))), "chosen"));
  EXPECT_TRUE(shows(spawn("no-such-shell"), "login"));

  // These are destroyed before login_shell, so the variables return to their earlier values in the
  // right order.
  const ScopedEnv no_shell("SHELL", "/missing"), no_path("PATH", " ");
  const std::string id = spawn(nullptr);
  type(id, "echo $0=$PATH\n");
  // With no usable SHELL and a blank PATH, the session falls back to /bin/sh and gets a default
  // PATH.
  EXPECT_TRUE(shows(id, "/bin/sh=/usr/local/bin:/usr/bin:/bin"));
  EXPECT_THAT(app.error("spawn_pty", {{"cwd", "/missing"}, {"cols", 1}, {"rows", 1}}), HasSubstr("os error 2"));
}

TEST_F(Terminal, ShellThatDoesNotReadStallsNothingElse) {
  // Raw mode without echo, and a script that never reads, let the terminal's input buffer fill up
  // so that the large write blocks.
  const std::string deaf = run_script("stty raw -echo; echo ready; sleep 600");
  ASSERT_TRUE(shows(deaf, "ready"));
  auto stuck = app.start("write_pty", {{"id", deaf}, {"data", std::string(1'000'000, 'x')}});
  const std::string other = spawn();
  const int job = start_stubborn_job(other);
  app.call("resize_pty", {{"id", deaf}, {"cols", 10}, {"rows", 10}});
  // The write is still blocked after another session was started and this one was resized, so
  // neither may wait for it.
  EXPECT_EQ(stuck.wait_for(0s), std::future_status::timeout);

  app.call("kill_pty", {{"id", other}});
  EXPECT_EQ(exit_code(other), Json(0));
  EXPECT_FALSE(is_process_running(job));

  // Shutting down must release the blocked write, which ends with an error, and still report the
  // session's exit.
  app.core().shut_down();
  EXPECT_THROW(stuck.get(), Error);
  EXPECT_EQ(exit_code(deaf), Json(0));
}

TEST(TerminalProcess, EndlessOutputDoesNotPileUp) {
  const TempProfile profile;
  Driver driver;
  const auto resident_kib = [&] {
    const std::string statm = read_text(fmt::format("/proc/{}/statm", driver.process().pid()));
    // The second field of statm counts resident pages, taken here as 4 KiB each.
    return parse_number<long>(split_whitespace(statm).at(1)).value() * 4;
  };
  // The exec keeps the process id, so the file names yes itself. The numbers 1 to 400 run together
  // give lines of 1092 characters.
  const Path flood = put_script(profile.home() / "flood", "echo $$ > pid; exec yes $(seq -s '' 400)");
  driver.send("spawn_pty", {{"cwd", profile.home()}, {"cols", 80}, {"rows", 24}, {"shell", flood}});
  ASSERT_TRUE(eventually([&] { return is_file(profile.home() / "pid"); }));
  const long before = resident_kib();
  // Nobody reads the driver's events meanwhile.
  std::this_thread::sleep_for(2s);
  // Unread events must slow the session down rather than gather in memory, so two seconds of flood
  // may add less than 16 MiB.
  EXPECT_LT(resident_kib() - before, 16 * 1024);

  const int yes = parse_number<int>(trim(read_text(profile.home() / "pid"))).value();
  // Closing its input makes the driver end, and the flooding process has to be gone by then.
  driver.process().in.close();
  EXPECT_TRUE(driver.process().wait_for(kPatience));
  EXPECT_FALSE(is_process_running(yes));
}

}  // namespace
}  // namespace orvanta::test
