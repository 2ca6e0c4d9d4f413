// The one HTTP client. `send` blocks until the response's head has arrived; the caller then pulls the body, whole or
// piece by piece, on its own thread. Dropping a response closes its connection unless the body was read to its end.
//
// It honours https_proxy, no_proxy and SSL_CERT_FILE, and never sends loopback traffic through a proxy. A stop throws
// `Cancelled`, a refused host `HostRefused`, and every other failure `HttpError`. An error status is no failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/url.h"

namespace orvanta {

class HttpError : public Error {
 public:
  enum class Kind {
    invalid_request,
    connect,  ///< No connection came about.
    transport,
    first_byte_timeout,
    idle_timeout,
    total_timeout,
    too_large,
    too_many_redirects,
    invalid_redirect,
  };

  HttpError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  /// A redirect to another origin takes along only User-Agent, Content-Type and the Accept headers.
  HttpHeaders headers;
  std::string body;

  std::optional<Duration> connect_timeout;
  /// Until the head of the response.
  std::optional<Duration> first_byte_timeout;
  /// For each silence within the body.
  std::optional<Duration> idle_timeout;
  /// From `send` to the last byte, redirects included.
  std::optional<Duration> total_timeout;
  std::stop_token stop;

  /// With 0 a redirect is returned as it is, as is one without a Location.
  int max_redirects = 10;
  /// Sees the first address and every redirect before it is requested, and refuses one by throwing.
  std::function<void(const Url&)> check_hop;
  /// Applies platform/host_guard.h to every hop and connects only to the addresses it checked.
  bool public_hosts_only = false;
};

/// "404 Not Found".
std::string http_status_text(int status);

class HttpTransfer;

class HttpResponse {
 public:
  explicit HttpResponse(std::unique_ptr<HttpTransfer> transfer);
  HttpResponse(HttpResponse&&) noexcept;
  HttpResponse& operator=(HttpResponse&&) noexcept;
  ~HttpResponse();

  int status() const;
  bool ok() const { return status() >= 200 && status() < 300; }
  std::string status_text() const { return http_status_text(status()); }
  /// After redirects.
  const Url& url() const;
  /// The first header of that name, in any letter case.
  std::optional<std::string> header(std::string_view name) const;
  /// The Content-Type without its parameters, in lower case; empty without one.
  std::string media_type() const;
  std::optional<uint64_t> content_length() const;

  /// The next piece of the body, valid until the next call; nothing at its end.
  std::optional<std::string_view> next_chunk();
  /// The rest of the body. Exactly `max_bytes` is still accepted.
  std::string read_body(size_t max_bytes);

 private:
  std::unique_ptr<HttpTransfer> transfer_;
};

class HttpConnections;

/// Keeps idle connections for reuse. Any number of threads may send at once; copies share the connections.
class HttpClient {
 public:
  HttpClient();

  HttpResponse send(HttpRequest request) const;

 private:
  std::shared_ptr<HttpConnections> connections_;
};

}  // namespace orvanta
