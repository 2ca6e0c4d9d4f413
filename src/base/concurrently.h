// Overlaps blocking calls, a thread for each.
#pragma once

#include <future>
#include <type_traits>
#include <vector>

namespace orvanta {

/// Starts `work`. Dropping the future waits for it, so it may refer to the caller's variables.
template <class Work>
[[nodiscard]] auto start_concurrently(Work work) {
  return std::async(std::launch::async, std::move(work));
}

/// Calls `work` on all items at once and returns the results in the items' order.
template <class Range, class Work>
auto map_concurrently(Range&& items, const Work& work) {
  using Result = std::invoke_result_t<const Work&, decltype(*std::begin(items))>;
  std::vector<std::future<Result>> running;
  for (auto& item : items) running.push_back(start_concurrently([&work, &item] { return work(item); }));
  std::vector<Result> results;
  for (auto& task : running) results.push_back(task.get());
  return results;
}

}  // namespace orvanta
