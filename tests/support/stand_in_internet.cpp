/*
 * Runs a loopback HTTPS proxy whose tunnels all end at one local TLS server. A client finds the
 * proxy through `https_proxy`, sends CONNECT for a host and, after the 200, shakes hands through
 * the tunnel with that server, whose certificates it accepts because of `SSL_CERT_FILE`. The
 * server then picks the handler by the request's Host header. One task accepts connections and
 * each tunnel runs as its own, until `closing_` wakes them.
 */
#include "support/stand_in_internet.h"

#include <poll.h>

#include "base/text.h"
#include "platform/socket.h"

namespace orvanta::test {
namespace {

/// Never connected to, since the proxy takes every request; it only has to pass the guard.
constexpr const char* kPublicAddress = "93.184.216.34";

std::string without_port(std::string_view authority) { return std::string(split(authority, ":").front()); }

/// The host of a "CONNECT host:443 HTTP/1.1" request.
std::string read_connect_request(const Descriptor& client) {
  // The request may come in several pieces, so this reads up to the blank line. "CONNECT
  // api.crossref.org:443 HTTP/1.1" gives "api.crossref.org". Bytes after the blank line are
  // dropped, so the client must wait for the 200 before it starts TLS.
  std::string head;
  char block[4096];
  while (!contains(head, "\r\n\r\n")) {
    const std::string_view piece = client.read_some(block);
    if (piece.empty()) fail("the client left");
    head += piece;
  }
  return without_port(split_whitespace(head).at(1));
}

// Passes on one block at most. False means that `from` has ended, which closes the tunnel.
bool relay(const Descriptor& from, const Descriptor& to) {
  char block[64 * 1024];
  const std::string_view piece = from.read_some(block);
  to.write_all(piece);
  return !piece.empty();
}

}  // namespace

StandInInternet::StandInInternet()
    : server_([this](const auto& request, auto& response) { answer(request, response); },
              std::make_unique<httplib::SSLServer>([this](SSL_CTX& context) {
                authority_.serve_any_host(context);
                return true;
              })),
      listener_(listen_on_loopback()),
      proxy_("https_proxy", fmt::format("http://127.0.0.1:{}", local_port(listener_))),
      trust_("SSL_CERT_FILE", put_file(folder_.path() / "authority.pem", authority_.certificate_pem())) {
  // `try_emplace` keeps the addresses that resolve() has set and gives any other name the public
  // one.
  system_resolver_ = exchange_name_resolver([this](const std::string& host) {
    return addresses_.lock()->try_emplace(host, std::vector<std::string>{kPublicAddress}).first->second;
  });
  threads_.submit([this] { accept_tunnels(); });
}

// `threads_` is declared last and so destroyed first, while the sockets and maps that its tasks
// use still exist. The wake comes before that, since the tasks otherwise poll without a time
// limit.
StandInInternet::~StandInInternet() {
  exchange_name_resolver(system_resolver_);
  closing_.wake();
}

void StandInInternet::serve(const std::string& host, HttpHandler handler) {
  handlers_.lock()->insert_or_assign(host, std::move(handler));
}

void StandInInternet::resolve(const std::string& host, std::vector<std::string> addresses) {
  addresses_.lock()->insert_or_assign(host, std::move(addresses));
}

std::vector<httplib::Request> StandInInternet::requests(std::string_view host) const {
  auto requests = server_.requests();
  std::erase_if(requests, [host](const httplib::Request& request) {
    return !host.empty() && without_port(request.get_header_value("Host")) != host;
  });
  return requests;
}

int StandInInternet::open_connections(const std::string& host) const {
  return static_cast<int>(open_tunnels_.lock()->count(host));
}

void StandInInternet::answer(const httplib::Request& request, httplib::Response& response) {
  // Copies the handler, so that the lock is free while it runs and a hanging one doesn't block
  // serve(). An unknown host gets an empty handler here, hence the 404.
  const HttpHandler handler = (*handlers_.lock())[without_port(request.get_header_value("Host"))];
  if (handler) return handler(request, response);
  response.status = 404;
}

void StandInInternet::accept_tunnels() {
  pollfd ready[] = {{listener_.get(), POLLIN}, {closing_.get(), POLLIN}};
  while (!ready[1].revents) {
    if (poll(ready, std::size(ready), -1) <= 0 || !ready[0].revents) continue;
    const auto client = std::make_shared<Descriptor>(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    threads_.submit([this, client] { if_possible([&] { tunnel(*client); }); });
  }
}

void StandInInternet::tunnel(const Descriptor& client) {
  const std::string host = read_connect_request(client);
  // Keeps the iterator to erase just this entry: with two tunnels to a host, erasing by name would
  // drop the count from 2 to 0 instead of 1.
  const auto entry = open_tunnels_.lock()->insert(host);
  const ScopeExit forget([&] { open_tunnels_.lock()->erase(entry); });
  const Descriptor service = connect_to_loopback(server_.port());
  client.write_all("HTTP/1.1 200 Connection established\r\n\r\n");

  pollfd ready[] = {{client.get(), POLLIN}, {service.get(), POLLIN}, {closing_.get(), POLLIN}};
  while (!ready[2].revents) {
    if (poll(ready, std::size(ready), -1) <= 0) continue;
    if (ready[0].revents && !relay(client, service)) return;
    if (ready[1].revents && !relay(service, client)) return;
  }
}

}  // namespace orvanta::test
