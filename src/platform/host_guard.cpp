/*
 * Decides whether a URL's host may be contacted and, for a name, at which addresses.
 * resolve_public_host tries the host as a bracketed IPv6 address, then as an IPv4 number, then as
 * a name. A name is looked up through the replaceable resolver, and its answers go through the
 * same check as an address written in the URL. A refusal at any step throws HostRefused. The
 * caller must connect to the returned addresses, since a second lookup may answer differently.
 */
#include "platform/host_guard.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <span>

#include "base/guarded.h"
#include "base/text.h"

namespace orvanta {
namespace {

using Ipv4 = std::array<uint8_t, 4>;
using Ipv6 = std::array<uint8_t, 16>;

// Bits count from the highest bit of the first byte. Bytes left out of an entry are zero, and IPv4
// entries use just the first four.
struct Network {
  Ipv6 leading_bytes;
  size_t bits;
};

constexpr Network kBlockedIpv4[] = {
    {{0}, 8},              // this network
    {{10}, 8},             // private
    {{100, 64}, 10},       // shared address space
    {{127}, 8},            // loopback
    {{169, 254}, 16},      // link-local
    {{172, 16}, 12},       // private
    {{192, 0, 0}, 24},     // protocol assignments
    {{192, 0, 2}, 24},     // documentation
    {{192, 168}, 16},      // private
    {{198, 18}, 15},       // benchmarking
    {{198, 51, 100}, 24},  // documentation
    {{203, 0, 113}, 24},   // documentation
    {{224}, 3},            // multicast and reserved
};

// Nine bits of fe80 cover fe80 to feff. The 47 bits of 64:ff9b leave the last bit of the third
// group open, so that group may be 0 or 1.
constexpr Network kBlockedIpv6[] = {
    {{0xFC}, 7},                     // unique local
    {{0xFE, 0x80}, 9},               // link-local and site-local
    {{0xFF}, 8},                     // multicast
    {{0x00, 0x64, 0xFF, 0x9B}, 47},  // translation prefixes
    {{0x20, 0x01, 0x0D, 0xB8}, 32},  // documentation
    {{0x20, 0x02}, 16},              // 6to4
};

/// ::a.b.c.d, ::ffff:a.b.c.d and ::ffff:0:a.b.c.d
constexpr Network kEmbeddedIpv4[] = {
    {{}, 96},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96},
};

constexpr std::string_view kBlockedEndings[] = {".localhost", ".local", ".internal", ".arpa"};

bool lies_in(std::span<const uint8_t> address, std::span<const Network> networks) {
  return std::ranges::any_of(networks, [address](const Network& network) {
    for (size_t bit = 0; bit < network.bits; ++bit) {
      if ((address[bit / 8] ^ network.leading_bytes[bit / 8]) & (0x80 >> bit % 8)) return false;
    }
    return true;
  });
}

std::vector<std::string> resolve_with_system(const std::string& host) {
  const addrinfo hints{.ai_socktype = SOCK_STREAM};
  addrinfo* list = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &list)) throw Error(gai_strerror(error));
  const ScopeExit release([list] { freeaddrinfo(list); });
  std::vector<std::string> addresses;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    char text[NI_MAXHOST];
    // The numeric form needs no reverse lookup. A scope suffix such as %eth0 later makes inet_pton
    // fail, so that address counts as blocked.
    if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
      addresses.emplace_back(text);
    }
  }
  return addresses;
}

Guarded<NameResolver>& name_resolver() {
  static Guarded<NameResolver> resolver(resolve_with_system);
  return resolver;
}

template <class... Args>
[[noreturn]] void refuse(fmt::format_string<Args...> message, Args&&... args) {
  throw HostRefused(fmt::format(message, std::forward<Args>(args)...));
}

// Turns a failed lookup into HostRefused. Since refuse never returns, the catch needs no return
// value.
std::vector<std::string> resolve_name(const std::string& host) {
  try {
    return name_resolver().copy()(host);
  } catch (const Error& error) {
    refuse("DNS 解析失败 ({}): {}", host, error.what());
  }
}

bool is_blocked_host_name(std::string_view host) {
  // Trailing dots are dropped before comparing, so "localhost." is caught too.
  const std::string name = ascii_lower(trim_end(trim(host), "."));
  return name.empty() || name == "localhost" ||
         std::ranges::any_of(kBlockedEndings, [&](std::string_view ending) { return name.ends_with(ending); });
}

}  // namespace

bool is_blocked_ipv4(Ipv4 octets) { return lies_in(octets, kBlockedIpv4); }

bool is_blocked_ip_addr(const std::string& address) {
  if (Ipv4 octets; inet_pton(AF_INET, address.c_str(), octets.data()) == 1) return is_blocked_ipv4(octets);
  Ipv6 bytes;
  if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) return true;
  if (lies_in(bytes, kEmbeddedIpv4)) return is_blocked_ipv4({bytes[12], bytes[13], bytes[14], bytes[15]});
  return lies_in(bytes, kBlockedIpv6);
}

std::vector<std::string> resolve_public_host(const Url& url) {
  const std::string& host = url.host;
  if (host.empty()) refuse("下载链接缺少主机名");
  if (host.starts_with('[')) {
    const std::string address(trim(host, "[]"));
    if (is_blocked_ip_addr(address)) refuse("拒绝访问内网或受限 IPv6 地址: {}", address);
    return {};
  }
  // inet_aton also reads the decimal, octal and hexadecimal spellings of an address.
  if (in_addr number; inet_aton(host.c_str(), &number)) {
    char address[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &number, address, sizeof address);
    if (is_blocked_ip_addr(address)) refuse("拒绝访问内网或受限 IP 地址: {}", address);
    return {};
  }
  if (is_blocked_host_name(host)) refuse("拒绝访问本地或内网主机名: {}", host);

  auto addresses = resolve_name(host);
  if (addresses.empty()) refuse("DNS 未返回有效地址: {}", host);
  // One blocked address refuses the whole name, because the connection may use whichever address
  // of the list it likes.
  if (std::ranges::any_of(addresses, is_blocked_ip_addr)) refuse("拒绝解析到内网/保留 IP 的域名: {}", host);
  return addresses;
}

NameResolver exchange_name_resolver(NameResolver resolver) { return name_resolver().exchange(std::move(resolver)); }

}  // namespace orvanta
