// Keeps a download from an address that a user or a service supplied away from this machine and its network. The HTTP
// client applies it to every hop of a request that sets `public_hosts_only`.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/url.h"

namespace orvanta {

/// The host is private, or its name did not resolve.
class HostRefused : public Error {
 public:
  using Error::Error;
};

bool is_blocked_ipv4(std::array<uint8_t, 4> octets);
/// For an IPv4 or IPv6 address in text form; anything else counts as blocked.
bool is_blocked_ip_addr(const std::string& address);

/// The checked addresses that a connection to the URL's host may use; none when the host is an address itself.
std::vector<std::string> resolve_public_host(const Url& url);

/// Gives a name's addresses, or throws `Error`.
using NameResolver = std::function<std::vector<std::string>(const std::string& host)>;

/// Replaces the system's resolver and returns the one in use before. What it answers is still checked.
NameResolver exchange_name_resolver(NameResolver resolver);

}  // namespace orvanta
