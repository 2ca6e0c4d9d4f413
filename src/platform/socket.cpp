/*
 * Opens, accepts and waits on TCP connections that stay on this machine. Both ends start in
 * `loopback_socket`, which differs only in the call it is given: `bind` for a listener, `connect`
 * for a client. `await_any_readable` then tells an event loop which descriptors to serve, and
 * `accept_waiting_connection` may still find nothing.
 */
#include "platform/socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include "base/error.h"

namespace orvanta {
namespace {

Descriptor loopback_socket(uint16_t port, int (*bind_or_connect)(int, const sockaddr*, socklen_t)) {
  auto socket = Descriptor::checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
  if (bind_or_connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) throw OsError();
  return socket;
}

}  // namespace

Descriptor listen_on_loopback() {
  // Port 0 lets `bind` pick a free one; `local_port` reads it back.
  Descriptor listener = loopback_socket(0, bind);
  if (listen(listener.get(), SOMAXCONN) < 0) throw OsError();
  // A connection can be gone again between poll and accept.
  listener.set_non_blocking();
  return listener;
}

uint16_t local_port(const Descriptor& socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) < 0) throw OsError();
  return ntohs(address.sin_port);
}

Descriptor connect_to_loopback(uint16_t port) { return loopback_socket(port, connect); }

std::optional<Descriptor> accept_waiting_connection(const Descriptor& listener) {
  const int accepted = accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
  if (accepted >= 0) return Descriptor(accepted);
  // These mean that no connection is there now, not that the listener is broken.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) return std::nullopt;
  throw OsError();
}

std::vector<bool> await_any_readable(std::span<const int> sources, Duration limit, const Waker& waker) {
  std::vector<pollfd> ready;
  ready.reserve(sources.size() + 1);
  for (const int source : sources) ready.push_back({source, POLLIN, 0});
  // The waker goes last, so that `ready[i]` still belongs to `sources[i]`. Waking it shows only as
  // an early return.
  ready.push_back({waker.get(), POLLIN, 0});
  // A negative timeout would make `poll` wait for ever, so a limit already passed becomes 0. After
  // EINTR the zeroed `revents` report nothing as readable.
  if (poll(ready.data(), ready.size(), static_cast<int>(std::max<int64_t>(limit.count(), 0))) < 0 && errno != EINTR) {
    throw OsError();
  }
  std::vector<bool> readable(sources.size());
  // A hang-up or an error counts too: the caller's next read will not block and finds out which it
  // was.
  for (size_t i = 0; i < sources.size(); ++i) readable[i] = (ready[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return readable;
}

void send_without_waiting(const Descriptor& socket, std::string_view bytes) {
  static_cast<void>(send(socket.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL));
}

void end_sending(const Descriptor& socket) { shutdown(socket.get(), SHUT_WR); }

void limit_send_time(const Descriptor& socket, Duration limit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  // 1500 ms becomes 1 s and 500000 µs, as the microseconds must stay below one second. The kernel
  // takes zero in both for no limit.
  const timeval time{.tv_sec = seconds.count(),
                     .tv_usec = static_cast<suseconds_t>(std::chrono::microseconds(limit - seconds).count())};
  setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

}  // namespace orvanta
