/*
 * Runs real programs, mostly through `sh`, and checks what `run_process` hands to them, what it
 * collects, and which processes are alive afterwards. The scripts print process ids, which the
 * tests parse and probe with `is_process_running`. A process that is meant to survive is killed by
 * the test itself. The last test covers the exit of the whole application instead of a single run.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gmock/gmock.h>

#include "base/environment.h"
#include "base/text.h"
#include "platform/process_tree.h"
#include "support/checks.h"
#include "support/profile.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;

CommandLine shell(const std::string& script) { return {.program = "sh", .args = {"-c", script}}; }

TEST(Process, PassesArgumentsFolderAndEnvironmentUntouched) {
  const TempDir folder;
  // The `-` becomes `$0`, so `$(x) *` arrives as `$1` and must be printed unexpanded. An
  // environment entry without a value removes the variable, hence `unset` for `HOME`.
  const auto result =
      run_process({.program = "sh",
                   .args = {"-c", R"(echo "$1|$PWD|$A|${HOME-unset}"; echo oops >&2; exit 3)", "-", "$(x) *"},
                   .cwd = folder.path(),
                   .env = {{"A", "论文"}, {"HOME", std::nullopt}}});
  EXPECT_EQ(result.out, fmt::format("$(x) *|{}|论文|unset\n", folder.path()));
  EXPECT_EQ(result.err, "oops\n");
  EXPECT_EQ(result.status.code, 3);
  EXPECT_EQ(error_of([] { run_process({.program = "no-such-program"}); }), "No such file or directory (os error 2)");
}

TEST(Process, KillsWhatAProgramLeavesRunningOnlyWhenAsked) {
  const auto leftover = [](bool kill_leftovers) {
    // The shell prints the id of its background process and exits at once, leaving `sleep` behind.
    const auto result = run_process(shell("sleep 600 & echo $!"), {.kill_leftovers = kill_leftovers});
    return parse_number<int>(trim(result.out)).value();
  };
  EXPECT_FALSE(is_process_running(leftover(true)));
  const int kept = leftover(false);
  EXPECT_TRUE(is_process_running(kept));
  kill(kept, SIGKILL);
}

TEST(Process, LargeInputNeitherDeadlocksNorBreaksOnAProgramThatIgnoresIt) {
  // These 4 MiB are more than a pipe usually holds. `cat` writes while it reads, so feeding the
  // whole input before reading any output would block both sides.
  const std::string input(4 << 20, 'x');
  EXPECT_TRUE(run_process({.program = "cat"}, {.input = input}).out == input);
  // `true` exits without reading, so the failed write to its input must not count as a failure of
  // the run.
  EXPECT_TRUE(run_process({.program = "true"}, {.input = input}).success());
}

TEST(Process, BoundsLinesAndKeepsTheTailOfTheOutput) {
  std::vector<std::string> lines;
  // Each character takes 3 bytes, so a 7-byte line ends after two of them (6 bytes) instead of
  // splitting the third. Lines have invalid bytes replaced, while `out` keeps the last 3 bytes
  // raw.
  const auto result = run_process(shell(R"(printf '论文论文\r\nab\377')"),
                                  {.on_line = [&](OutputStream, std::string_view line) { lines.emplace_back(line); },
                                   .max_line_bytes = 7,
                                   .max_output_bytes = 3});
  EXPECT_THAT(lines, ElementsAre("论文", "论文", "ab\uFFFD"));
  EXPECT_EQ(result.out, "ab\xFF");
}

TEST(Process, ATimeLimitEndsAProgramThatNeverStopsPrinting) {
  const auto result = run_process({.program = "yes"}, {.timeout = 200ms, .max_output_bytes = 1000});
  EXPECT_TRUE(result.timed_out);
  EXPECT_LE(result.out.size(), 1000);
}

TEST(Process, AStopLeavesNoDescendantHoweverItDetached) {
  // The first leaves the session; the second also loses its parent; the third drops its environment instead.
  const auto command = shell(R"(
    setsid sh -c 'echo $$; exec sleep 600' &
    (setsid sh -c 'echo $$; exec sleep 600' &)
    env -i setsid /bin/sh -c 'echo $$; exec /bin/sleep 600' &
    wait)");
  std::vector<int> descendants;
  std::stop_source stop;
  const auto collect = [&](OutputStream, std::string_view line) {
    descendants.push_back(parse_number<int>(line).value());
    EXPECT_TRUE(is_process_running(descendants.back()));
    // `exec` keeps the process id, so the ids printed by the shells are those of the `sleep`
    // processes. Stopping at the third line ensures that every one of them had started.
    if (descendants.size() == 3) stop.request_stop();
  };
  EXPECT_TRUE(run_process(command, {.stop = stop.get_token(), .on_line = collect}).stopped);
  for (int pid : descendants) EXPECT_FALSE(is_process_running(pid));
}

TEST(Process, DoesNotWaitForABackgroundProcessThatHoldsTheOutput) {
  // The background `sleep` inherits the output pipe and holds it open, so waiting for its end
  // would take 600 seconds. The run has to end with the shell.
  const auto result = run_process(shell("sleep 600 & echo $!"), {.timeout = kPatience});
  EXPECT_FALSE(result.timed_out);
  kill(parse_number<int>(trim(result.out)).value(), SIGKILL);
}

TEST(Process, AChildInheritsNoDescriptorAndNoIgnoredSignal) {
  const Descriptor leaky(open("/dev/null", O_RDONLY));
  // Neither `open` nor `F_DUPFD` marks a descriptor as close-on-exec here, so a plain fork and
  // exec would pass it on. A number of 50 or more stays clear of those the shell uses itself.
  const Descriptor high(fcntl(leaky.get(), F_DUPFD, 50));
  EXPECT_FALSE(run_process(shell(fmt::format("test -e /proc/$$/fd/{}", high.get()))).success());
  // An ignored signal stays ignored across exec; the shell would then survive its own `kill` and
  // report no signal.
  EXPECT_EQ(run_process(shell("kill -PIPE $$")).status.signal, SIGPIPE);
}

TEST(Process, ExitKillsChildrenButNotProgramsOpenedForTheUser) {
  // The exit runs in a fresh copy of this program, which finds the folder in its environment. A fork would copy the
  // threads of earlier tests, which the thread sanitizer cannot follow.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto shared = environment_variable("ORVANTA_TEST_EXIT_FOLDER");
  // Stays empty in the fresh copy, so only the process that made the folder removes it, after
  // reading the ids.
  std::optional<TempDir> made;
  if (!shared) made.emplace();
  const Path folder = shared ? Path(*shared) : made->path();
  const ScopedEnv share("ORVANTA_TEST_EXIT_FOLDER", folder);
  // The id is written to a second name and then moved, so a file that exists is complete. Absolute
  // paths are needed because `PATH` will hold only this folder.
  const Path program =
      put_script(folder / "xdg-open", R"(echo $$ > "$1.new"; /bin/mv "$1.new" "$1"; exec /bin/sleep 600)");
  const Path child_pid = folder / "child";
  const Path viewer_pid = folder / "viewer";
  const ScopedEnv path("PATH", folder);
  const auto start_both_and_exit = [&] {
    const Child child({.program = program, .args = {child_pid}});
    open_with_default_program(viewer_pid);
    // Both programs must have recorded their ids before the exit, or there would be nothing to
    // probe.
    eventually([&] { return path_exists(child_pid) && path_exists(viewer_pid); });
    exit_leaving_no_children(7);
  };
  EXPECT_EXIT(start_both_and_exit(), testing::ExitedWithCode(7), "");

  const auto pid_in = [](const Path& file) { return parse_number<int>(trim(read_text(file))).value(); };
  EXPECT_FALSE(is_process_running(pid_in(child_pid)));
  EXPECT_TRUE(is_process_running(pid_in(viewer_pid)));
  kill(pid_in(viewer_pid), SIGKILL);
}

}  // namespace
}  // namespace orvanta::test
