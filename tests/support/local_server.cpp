#include "support/local_server.h"

#include "base/thread_pool.h"
#include "support/checks.h"

namespace orvanta::test {
namespace {

/// The library's own pool is fixed in size, so hanging requests would hold up the others.
class GrowingQueue : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> task) override { pool_.submit(std::move(task)); }
  void shutdown() override { pool_.wait_until_idle(kPatience); }

 private:
  ThreadPool pool_;
};

}  // namespace

LocalServer::LocalServer(HttpHandler handler, std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
  const HttpHandler recording = [this, handler](const httplib::Request& request, httplib::Response& response) {
    requests_.lock()->push_back(request);
    handler(request, response);
  };
  const std::string any_path = R"([\s\S]*)";
  server_->Get(any_path, recording).Post(any_path, recording).Put(any_path, recording);
  server_->Patch(any_path, recording).Delete(any_path, recording);
  server_->new_task_queue = [] { return new GrowingQueue; };
  server_->set_tcp_nodelay(true);
  // An idle connection holds up the server's end for this long.
  server_->set_keep_alive_timeout(1);
  // The library's own options let two servers share a port, and its backlog of five drops bursts.
  server_->set_socket_options([this](socket_t socket) { socket_ = socket; });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) fail("no free port");
  listen(socket_, SOMAXCONN);
  listener_ = std::jthread([this] { server_->listen_after_bind(); });
  eventually([this] { return server_->is_running(); });
}

LocalServer::~LocalServer() {
  closing_.request_stop();
  server_->stop();
}

std::string LocalServer::url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }

void LocalServer::hang() const { sleep_unless_stopped(1h, closing_.get_token()); }

}  // namespace orvanta::test
