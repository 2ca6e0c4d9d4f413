// An HTTP server on a free loopback port that gives every request to one handler and remembers them all.
#pragma once

#include <httplib.h>

#include <stop_token>
#include <thread>

#include "base/guarded.h"

namespace orvanta::test {

using HttpHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

class LocalServer {
 public:
  /// Handlers run on many threads at once.
  explicit LocalServer(HttpHandler handler,
                       std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>());
  ~LocalServer();

  int port() const { return port_; }
  std::string url(std::string_view path = "") const;
  std::vector<httplib::Request> requests() const { return requests_.copy(); }

  /// For a handler that never answers: returns when the server is being destroyed.
  void hang() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  Guarded<std::vector<httplib::Request>> requests_;
  std::stop_source closing_;
  int socket_ = -1;
  int port_ = 0;
  std::jthread listener_;
};

}  // namespace orvanta::test
