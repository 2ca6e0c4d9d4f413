#include "commands/terminal/output.h"

#include <bit>

#include "base/text.h"

namespace orvanta::terminal {
namespace {

constexpr size_t kReadBytes = 4096;
constexpr size_t kFlushAboveBytes = 32767;
constexpr Duration kFlushInterval = 20ms;

/// How many bytes at the end begin a character that the next read will complete.
size_t unfinished_tail(std::string_view bytes) {
  for (size_t length = 1; length <= std::min<size_t>(3, bytes.size()); ++length) {
    // The leading ones of a first byte count its character's bytes; a later byte has just one.
    const size_t ones = std::countl_one(static_cast<unsigned char>(bytes[bytes.size() - length]));
    if (ones != 1) return ones > length && ones <= 4 ? length : 0;
  }
  return 0;
}

std::string take_whole_characters(std::string& bytes) {
  const size_t whole = bytes.size() - unfinished_tail(bytes);
  std::string text = to_valid_utf8(std::string_view(bytes).substr(0, whole));
  bytes.erase(0, whole);
  return text;
}

}  // namespace

void relay_output(Pty& pty, const std::function<void(std::string)>& emit) {
  char block[kReadBytes];
  std::string carry, pending;
  Deadline flush;
  while (const auto bytes = pty.read(block, flush)) {
    const std::string text = take_whole_characters(carry.append(*bytes));
    if (pending.empty() && !text.empty()) flush = Deadline(kFlushInterval);
    pending += text;
    if (pending.size() > kFlushAboveBytes || flush.passed()) {
      emit(std::exchange(pending, {}));
      flush = Deadline();
    }
  }
  pending += to_valid_utf8(carry);
  if (!pending.empty()) emit(std::move(pending));
}

}  // namespace orvanta::terminal
