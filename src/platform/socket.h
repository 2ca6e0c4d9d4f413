// TCP on 127.0.0.1, blocking. Everything here throws `OsError`, and `Cancelled` when a wait is stopped.
#pragma once

#include <cstdint>
#include <stop_token>

#include "base/descriptor.h"

namespace orvanta {

/// On a port that the system chooses.
Descriptor listen_on_loopback();
uint16_t local_port(const Descriptor& socket);
Descriptor connect_to_loopback(uint16_t port);

Descriptor accept_connection(const Descriptor& listener, const std::stop_token& stop);

/// Returns when a read would not block.
void await_readable(const Descriptor& source, const std::stop_token& stop);

}  // namespace orvanta
