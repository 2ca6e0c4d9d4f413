/*
 * Runs submitted tasks on threads started on demand. Submitting queues the task and wakes a
 * worker, which runs it with the mutex released and then lowers the count of unfinished tasks that
 * the waits watch.
 */
#include "base/thread_pool.h"

#include "base/error.h"

namespace orvanta {
namespace {

constexpr Duration kIdleLifetime = 30s;

}  // namespace

void run_at_thread_edge(const std::function<void()>& body) noexcept {
  try {
    body();
  } catch (const Cancelled&) {
  } catch (const std::exception& error) {
    warn("background task failed: {}", error.what());
  }
}

ThreadPool::~ThreadPool() {
  std::unique_lock lock(mutex_);
  all_done_.wait(lock, [this] { return unfinished_ == 0; });
  closing_ = true;
  task_ready_.notify_all();
}

void ThreadPool::submit(std::function<void()> task) {
  // Declared before the lock, so the ended threads are joined after the mutex is released.
  Threads ended;
  const std::lock_guard lock(mutex_);
  ended.swap(ended_);
  // The count covers queued and running tasks alike, so equality means that no thread is spare.
  if (unfinished_ == threads_.size()) {
    Threads fresh(1);
    fresh.front() = std::jthread([this, self = fresh.begin()] { work(self); });
    threads_.splice(threads_.end(), fresh);
  }
  waiting_.push_back(std::move(task));
  ++unfinished_;
  task_ready_.notify_one();
}

bool ThreadPool::wait_until_idle(Duration limit) {
  std::unique_lock lock(mutex_);
  return all_done_.wait_for(lock, limit, [this] { return unfinished_ == 0; });
}

void ThreadPool::work(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  while (task_ready_.wait_for(lock, kIdleLifetime, [this] { return closing_ || !waiting_.empty(); })) {
    // The list node stays where it is, because the destructor joins the threads through that list.
    if (closing_) return;
    auto task = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    run_at_thread_edge(std::exchange(task, nullptr));
    lock.lock();
    if (--unfinished_ == 0) all_done_.notify_all();
  }
  ended_.splice(ended_.end(), threads_, self);
}

}  // namespace orvanta
