// Small ownership tools: a value that can be reached only under its lock, and an action that runs when a scope ends.
#pragma once

#include <mutex>
#include <utility>

namespace orvanta {

/// `sessions.lock()->erase(id);` holds the lock for the statement; `auto all = sessions.lock();` for the scope.
template <class T>
class Guarded {
 public:
  template <class Value>
  class Access {
   public:
    Access(std::mutex& mutex, Value& value) : lock_(mutex), value_(value) {}
    Value* operator->() const { return &value_; }
    Value& operator*() const { return value_; }

   private:
    std::lock_guard<std::mutex> lock_;
    Value& value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  Access<T> lock() { return {mutex_, value_}; }
  Access<const T> lock() const { return {mutex_, value_}; }
  T copy() const { return *lock(); }
  /// Hands back the old value, so that it is destroyed outside the lock.
  T exchange(T value) { return std::exchange(*lock(), std::move(value)); }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() {
    if (armed_) action_();
  }

  void dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

}  // namespace orvanta
