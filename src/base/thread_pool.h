// A pool that grows. Commands block for minutes on TeX, on the network or on each other, so no task ever queues behind
// another: one that finds no idle thread gets a new one. Threads left idle for a while end.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "base/clock.h"

namespace orvanta {

/// Runs the body of a thread; an exception that reaches this edge becomes a warning.
void run_at_thread_edge(const std::function<void()>& body) noexcept;

class ThreadPool {
 public:
  /// Waits for the tasks that are still running.
  ~ThreadPool();

  void submit(std::function<void()> task);
  /// False when tasks are still running after `limit`.
  bool wait_until_idle(Duration limit);

 private:
  using Threads = std::list<std::jthread>;

  void work(Threads::iterator self);

  std::mutex mutex_;
  std::condition_variable task_ready_;
  std::condition_variable all_done_;
  std::deque<std::function<void()>> waiting_;
  size_t unfinished_ = 0;
  bool closing_ = false;
  Threads threads_;
  Threads ended_;  // A thread cannot join itself; the next `submit` does.
};

}  // namespace orvanta
