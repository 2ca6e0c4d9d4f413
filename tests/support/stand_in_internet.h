// Plays the internet's HTTPS services under their real names. While one exists, this process and its children send all
// HTTPS through a loopback proxy with a test authority, and every name resolves to a public address.
//
//   StandInInternet internet;
//   internet.serve("api.crossref.org", [](const auto& request, auto& response) { response.set_content(...); });
#pragma once

#include <map>
#include <set>

#include "base/thread_pool.h"
#include "platform/host_guard.h"
#include "support/local_server.h"
#include "support/profile.h"
#include "support/test_authority.h"

namespace orvanta::test {

class StandInInternet {
 public:
  StandInInternet();
  ~StandInInternet();

  /// Replaces the host's earlier handler. A host without one answers 404.
  void serve(const std::string& host, HttpHandler handler);
  /// What the private-host guard is told about a name.
  void resolve(const std::string& host, std::vector<std::string> addresses);

  /// Those to one host, or all.
  std::vector<httplib::Request> requests(std::string_view host = "") const;
  /// Connections to the host that the client has not closed yet.
  int open_connections(const std::string& host) const;
  /// For a handler that never answers.
  void hang() const { server_.hang(); }

 private:
  void answer(const httplib::Request& request, httplib::Response& response);
  void accept_tunnels();
  void tunnel(const Descriptor& client);

  Guarded<std::map<std::string, HttpHandler>> handlers_;
  Guarded<std::map<std::string, std::vector<std::string>>> addresses_;
  Guarded<std::multiset<std::string>> open_tunnels_;
  TempDir folder_{"orvanta-internet-"};
  TestAuthority authority_;
  LocalServer server_;
  Descriptor listener_;
  Waker closing_;
  ScopedEnv proxy_;
  ScopedEnv trust_;
  NameResolver system_resolver_;
  ThreadPool threads_;
};

}  // namespace orvanta::test
