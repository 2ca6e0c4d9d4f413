/*
 * Times work, prints the results as JSON, and holds the `main` that runs the benchmarks.
 * command_millis wraps a dispatch and the wait for its reply into one callable, which
 * median_millis then times. An exception on the way, such as the one for a wrong kind of reply,
 * reaches `main` and becomes exit status 1.
 */
#include "support/report.h"

#include <algorithm>

#include "base/clock.h"
#include "platform/signals.h"
#include "support/profile.h"

namespace orvanta::bench {

void report(const Row& row) {
  fmt::print("{}\n", Json(row).dump());
  std::fflush(stdout);
}

double median_millis(int rounds, const std::function<void()>& work, const std::function<void()>& prepare) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    if (prepare) prepare();
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::ranges::sort(times);
  // `rounds` must be at least 1, or this reads outside the vector. An even count gives the upper
  // of the two middle times.
  return times[times.size() / 2];
}

double command_millis(test::TestApp& app, std::string_view command, const test::Args& args,
                      const std::function<void()>& prepare, Reply::Kind expected) {
  const std::string arguments = Json::object(args).dump();
  const auto run = [&] {
    // The callback shares ownership of the promise, so it stays alive until set_value returns even
    // if the wait below ends first.
    const auto kind = std::make_shared<std::promise<Reply::Kind>>();
    app.core().dispatch(command, JsonText{arguments}, [kind](const Reply& reply) { kind->set_value(reply.kind); });
    if (kind->get_future().get() != expected) fail("{} gave the wrong kind of reply", command);
  };
  return median_millis(7, run, prepare);
}

}  // namespace orvanta::bench

int main() try {
  orvanta::ignore_broken_pipes();
  orvanta::test::isolate_from_desktop();
  orvanta::bench::run_benchmarks();
} catch (const std::exception& error) {
  orvanta::warn("benchmark failed: {}", error.what());
  return 1;
}
