/*
 * Runs a program on a new pseudo-terminal and carries its bytes both ways. The master is opened
 * and sized before the child gets the device, so the program finds its size set from the start.
 * `read` polls the master together with the child's exit descriptor; when the child ends, it kills
 * what is left and reads on for a short while. `write` holds a lock until all its bytes are out,
 * so two callers' bytes do not mix.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "base/error.h"

namespace orvanta {
namespace {

constexpr Duration kLastOutputWait = 500ms;

void set_size(const Descriptor& master, TerminalSize size) {
  const winsize window{.ws_row = size.rows, .ws_col = size.cols};
  if (ioctl(master.get(), TIOCSWINSZ, &window) < 0) throw OsError();
}

Descriptor open_master(TerminalSize size) {
  Descriptor master = Descriptor::checked(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (grantpt(master.get()) < 0 || unlockpt(master.get()) < 0) throw OsError();
  // Without this a backspace erases one byte of a character.
  if (termios modes; tcgetattr(master.get(), &modes) == 0) {
    modes.c_iflag |= IUTF8;
    tcsetattr(master.get(), TCSANOW, &modes);
  }
  set_size(master, size);
  return master;
}

Streams streams_on(const Descriptor& master) {
  char device[64];
  if (const int error = ptsname_r(master.get(), device, sizeof device)) throw OsError(error);
  return {Stream::file(device), Stream::file(device), Stream::file(device)};
}

// Looks at `errno`, so it must come directly after the failed call.
bool would_block() { return errno == EAGAIN || errno == EINTR; }

}  // namespace

Pty::Pty(const CommandLine& command, TerminalSize size)
    : master_(open_master(size)), child_(command, streams_on(master_)) {}

std::optional<std::string_view> Pty::read(std::span<char> buffer, const Deadline& deadline) {
  do {
    // `poll` skips a negative descriptor. The exit descriptor is dropped after its first report,
    // or each round would kill again and push `last_call_` further out.
    pollfd ready[] = {{master_.get(), POLLIN}, {last_call_ ? -1 : child_.exit_descriptor(), POLLIN}};
    poll(ready, std::size(ready), std::min(deadline.poll_millis(), last_call_.value_or(deadline).poll_millis()));
    if (ready[1].revents) {
      child_.kill_tree();
      last_call_.emplace(kLastOutputWait);
    }
    const ssize_t count = ::read(master_.get(), buffer.data(), buffer.size());
    if (count > 0) return std::string_view(buffer.data(), count);
    // With the last user of the device gone, Linux fails the read with EIO, which ends the output
    // here like any other real error.
    if (count == 0 || !would_block() || (last_call_ && last_call_->passed())) return std::nullopt;
  } while (!deadline.passed());
  return "";
}

void Pty::write(std::string_view bytes) {
  const std::lock_guard lock(writing_);
  while (!bytes.empty()) {
    pollfd ready[] = {{master_.get(), POLLOUT}, {child_.exit_descriptor(), POLLIN}};
    poll(ready, std::size(ready), -1);
    // The poll has no timeout, so only the exit descriptor or a hang-up can free a writer whose
    // program ended with the terminal's buffer full.
    if (ready[1].revents || ready[0].revents & POLLHUP) throw OsError(EIO);
    const ssize_t count = ::write(master_.get(), bytes.data(), bytes.size());
    if (count < 0 && !would_block()) throw OsError();
    if (count > 0) bytes.remove_prefix(count);
  }
}

void Pty::resize(TerminalSize size) const { set_size(master_, size); }

}  // namespace orvanta
