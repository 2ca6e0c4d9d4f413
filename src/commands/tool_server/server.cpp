#include "commands/tool_server/server.h"

#include <deque>

#include "base/crypto.h"
#include "base/text.h"
#include "commands/tool_server/http_message.h"
#include "commands/tool_server/json_rpc.h"
#include "platform/socket.h"

namespace orvanta::tool_server {
namespace {

/// Gives a shortage of descriptors or threads time to pass.
constexpr Duration kPauseAfterFailedAccept = 50ms;
/// Connections whose request is still arriving. When they are all taken, the oldest makes room for the newest, so
/// that a crowd of silent connections cannot keep the agent out.
constexpr size_t kMaxWaiting = 128;
/// Requests being answered at once; the agent runs a few tools at a time, and the rest of its calls queue.
constexpr size_t kMaxAnswering = 32;
constexpr size_t kMaxQueued = 256;
constexpr size_t kMaxAcceptsAtOnce = 64;
/// The time that an answer may take to leave when the client does not read it.
constexpr Duration kSendTimeLimit = 30s;

std::string plain(int status, std::string_view body) { return format_http_response(status, "text/plain", body); }

/// What the head alone decides: the address, the site that sent it, the token, the path and the method.
std::optional<std::string> refusal_of(const IncomingRequest& request, const McpServerInfo& info) {
  const auto header = [&](const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::optional<std::string>() : found->second;
  };
  const auto is_own = [&](std::string_view host) {
    return equals_ignore_ascii_case(host, fmt::format("127.0.0.1:{}", info.port)) ||
           equals_ignore_ascii_case(host, fmt::format("localhost:{}", info.port));
  };
  // A page of another site that rebinds a name to this address sends its own Host, or its Origin.
  const auto origin = header("origin");
  if (!is_own(header("host").value_or("")) || (origin && !is_own(strip_prefix(*origin, "http://").value_or("")))) {
    return plain(403, "Forbidden");
  }
  if (!equals_in_constant_time(header("authorization").value_or(""), "Bearer " + info.token)) {
    return plain(401, "Unauthorized");
  }
  if (request.target_path() != "/mcp") return plain(404, "Not Found");
  if (const std::string method = ascii_upper(request.method); method != "POST") {
    return plain(405, method == "GET" ? "Method Not Allowed" : "");
  }
  return std::nullopt;
}

std::string too_large() {
  return format_http_response(413, "application/json",
                              json_rpc_error(nullptr, kInvalidRequest, "HTTP body too large").dump());
}

std::string answer_to(App& app, const IncomingRequest& request) {
  const auto answer = answer_json_rpc(app, request.body);
  return format_http_response(answer ? 200 : 202, "application/json", answer ? answer->dump() : "");
}

/// One thread reads every request as it arrives, so that a connection costs one descriptor and no thread until its
/// whole request is there and its head has passed. Each request is then answered on a thread of its own.
class Listener {
 public:
  Listener(App& app, Descriptor listener, McpServerInfo info, const std::atomic<Duration>& time_limit)
      : app_(app), listener_(std::move(listener)), info_(std::move(info)), time_limit_(time_limit) {}

  void run(const std::stop_token& stop) {
    const std::stop_callback on_stop(stop, [&] { stopped_.wake(); });
    while (!stop.stop_requested()) {
      try {
        serve_once();
      } catch (const OsError&) {
        // Waiting for the stop would need a descriptor of its own, which may be what is short.
        std::this_thread::sleep_for(kPauseAfterFailedAccept);
      }
    }
  }

 private:
  struct Waiting {
    Descriptor socket;
    Clock::time_point deadline;
    RequestReader reader;
    bool has_passed = false;
    /// Refused, and read to its end so that closing it does not reset the connection before the client reads why.
    bool is_draining = false;
  };

  struct Queued {
    Descriptor socket;
    IncomingRequest request;
  };

  /// Shared with the threads that answer, which may outlive the server.
  struct Answering {
    std::atomic<size_t> count = 0;
    Waker freed;
  };

  void serve_once() {
    std::vector<int> sources{listener_.get(), answering_->freed.get()};
    for (const Waiting& waiting : waiting_) sources.push_back(waiting.socket.get());
    const auto readable = await_any_readable(sources, time_to_next_deadline(), stopped_);
    for (size_t i = waiting_.size(); i > 0; --i) {
      if (readable[i + 1]) receive(i - 1);
    }
    drop_expired();
    if (readable[0]) accept_waiting();
    if (readable[1]) answering_->freed.clear();
    start_queued();
  }

  Duration time_to_next_deadline() const {
    if (waiting_.empty()) return 1h;
    const auto next = std::ranges::min_element(waiting_, {}, &Waiting::deadline)->deadline;
    return std::chrono::ceil<Duration>(next - Clock::now());
  }

  void accept_waiting() {
    for (size_t accepted = 0; accepted < kMaxAcceptsAtOnce; ++accepted) {
      auto socket = accept_waiting_connection(listener_);
      if (!socket) return;
      if (waiting_.size() >= kMaxWaiting) refuse(0, plain(503, "Service Unavailable"));
      waiting_.push_back({std::move(*socket), Clock::now() + time_limit_.load()});
    }
  }

  void receive(size_t index) {
    Waiting& waiting = waiting_[index];
    char block[16384];
    try {
      const std::string_view piece = waiting.socket.read_some(block);
      if (piece.empty()) return piece_ended(index);
      if (waiting.is_draining) return;
      waiting.reader.receive(piece);
    } catch (const Error&) {
      return forget(index);
    }
    if (waiting.reader.head() && !waiting.has_passed) {
      if (auto refusal = refusal_of(*waiting.reader.head(), info_)) return refuse_after_head(waiting, *refusal);
      if (waiting.reader.content_length() > kMaxBodyBytes) return refuse_after_head(waiting, too_large());
      waiting.has_passed = true;
    }
    if (waiting.has_passed && waiting.reader.has_whole_body()) answer(index);
  }

  /// A client that stops sending before its body is whole still gets the answer to what it sent.
  void piece_ended(size_t index) {
    if (waiting_[index].has_passed && !waiting_[index].is_draining) return answer(index);
    forget(index);
  }

  void answer(size_t index) {
    if (queued_.size() >= kMaxQueued) return refuse(index, plain(503, "Service Unavailable"));
    limit_send_time(waiting_[index].socket, kSendTimeLimit);
    queued_.push_back({std::move(waiting_[index].socket), waiting_[index].reader.take()});
    forget(index);
  }

  void start_queued() {
    while (!queued_.empty() && answering_->count < kMaxAnswering) {
      ++answering_->count;
      auto answer = std::make_shared<Queued>(std::move(queued_.front()));
      queued_.pop_front();
      // A connection that fails has nobody left to tell.
      app_.spawn([&app = app_, answer, answering = answering_] {
        const ScopeExit done([&] {
          --answering->count;
          answering->freed.wake();
        });
        if_possible([&] { answer->socket.write_all(answer_to(app, answer->request)); });
      });
    }
  }

  static void refuse_after_head(Waiting& waiting, std::string_view response) {
    send_without_waiting(waiting.socket, response);
    end_sending(waiting.socket);
    waiting.has_passed = waiting.is_draining = true;
  }

  void refuse(size_t index, std::string_view response) {
    send_without_waiting(waiting_[index].socket, response);
    forget(index);
  }

  void forget(size_t index) { waiting_.erase(waiting_.begin() + static_cast<ptrdiff_t>(index)); }

  void drop_expired() {
    const auto now = Clock::now();
    std::erase_if(waiting_, [&](const Waiting& waiting) { return waiting.deadline <= now; });
  }

  App& app_;
  Descriptor listener_;
  McpServerInfo info_;
  const std::atomic<Duration>& time_limit_;
  Waker stopped_;
  /// Oldest first.
  std::deque<Waiting> waiting_;
  std::deque<Queued> queued_;
  std::shared_ptr<Answering> answering_ = std::make_shared<Answering>();
};

}  // namespace

McpServerInfo start_nerith_mcp_server(App& app) {
  auto& state = app.state<NerithMcpServerState>();
  const auto running = state.server_info.lock();
  if (*running) return **running;

  Descriptor listener = attempt("无法启动本地 Nerith MCP 监听端口: ", listen_on_loopback);
  const uint16_t port = attempt("无法读取 Nerith MCP 监听地址: ", [&] { return local_port(listener); });
  const McpServerInfo info{port, fmt::format("http://127.0.0.1:{}/mcp", port), new_id() + new_id()};
  auto loop = std::make_shared<Listener>(app, std::move(listener), info, state.request_time_limit);
  app.spawn([loop, stop = state.closing.get_token()] { if_possible([&] { loop->run(stop); }); });
  return running->emplace(info);
}

}  // namespace orvanta::tool_server
