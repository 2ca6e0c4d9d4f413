// TCP on 127.0.0.1, blocking unless a function says otherwise. Everything here throws `OsError`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/descriptor.h"

namespace orvanta {

/// On a port that the system chooses.
Descriptor listen_on_loopback();
uint16_t local_port(const Descriptor& socket);
Descriptor connect_to_loopback(uint16_t port);

/// The accepted connection, or nothing when none is waiting. The listener is non-blocking.
std::optional<Descriptor> accept_waiting_connection(const Descriptor& listener);

/// Waits until one of `sources` can be read, or has hung up, or until `limit` passes or `waker` is woken; gives which
/// ones can be read.
std::vector<bool> await_any_readable(std::span<const int> sources, Duration limit, const Waker& waker);

/// Writes what fits without waiting and gives up on the rest: for short answers to peers that may not read.
void send_without_waiting(const Descriptor& socket, std::string_view bytes);

/// Tells the peer that nothing more comes, while its own bytes can still be read.
void end_sending(const Descriptor& socket);

/// A blocking write that stalls longer than `limit` fails.
void limit_send_time(const Descriptor& socket, Duration limit);

}  // namespace orvanta
