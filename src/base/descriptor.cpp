/*
 * Implements an owned file descriptor and, built on it, an eventfd whose counter gathers wakes
 * until a clear sets it back to zero.
 */
#include "base/descriptor.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "base/error.h"
#include "base/text.h"

namespace orvanta {

Descriptor Descriptor::checked(int result) {
  // OsError reads errno by default, so the system call must come right before this check.
  if (result < 0) throw OsError();
  return Descriptor(result);
}

Descriptor Descriptor::open(const Path& path, int flags, unsigned mode) {
  if (contains(path.native(), '\0')) throw OsError(EINVAL);
  return checked(TEMP_FAILURE_RETRY(::open(path.c_str(), flags | O_CLOEXEC, mode)));
}

void Descriptor::close() {
  // The number is given up before the call, so a second close or the destructor does nothing.
  if (number_ >= 0) ::close(std::exchange(number_, -1));
}

std::string_view Descriptor::read_some(std::span<char> buffer) const {
  const ssize_t count = TEMP_FAILURE_RETRY(::read(number_, buffer.data(), buffer.size()));
  if (count < 0) throw OsError();
  return {buffer.data(), static_cast<size_t>(count)};
}

void Descriptor::write_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(::write(number_, bytes.data(), bytes.size()));
    if (count < 0) throw OsError();
    bytes.remove_prefix(count);
  }
}

void Descriptor::set_non_blocking() const { fcntl(number_, F_SETFL, fcntl(number_, F_GETFL) | O_NONBLOCK); }

Waker::Waker() : event_(Descriptor::checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))) {}

void Waker::wake() const { eventfd_write(event_.get(), 1); }

void Waker::clear() const {
  eventfd_t count = 0;
  // One read takes all pending wakes; with none pending it returns at once, as the eventfd is
  // non-blocking.
  eventfd_read(event_.get(), &count);
}

}  // namespace orvanta
