// An owned file descriptor, with reads and writes that retry after a signal and throw `OsError`.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "base/path.h"

namespace orvanta {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor() { close(); }

  /// Takes the result of a system call that makes a descriptor; a negative one throws.
  static Descriptor checked(int result);
  /// open(2), always close-on-exec.
  static Descriptor open(const Path& path, int flags, unsigned mode = 0666);

  int get() const { return number_; }
  explicit operator bool() const { return number_ >= 0; }
  void close();

  /// The part of `buffer` that one read filled; empty at the end of the input.
  std::string_view read_some(std::span<char> buffer) const;
  void write_all(std::string_view bytes) const;
  void set_non_blocking() const;

 private:
  int number_ = -1;
};

/// A descriptor that becomes readable on `wake`, to get a thread out of poll(2).
class Waker {
 public:
  Waker();
  int get() const { return event_.get(); }
  /// Safe in a signal handler.
  void wake() const;
  /// Readies it for the next wake.
  void clear() const;

 private:
  Descriptor event_;
};

}  // namespace orvanta
