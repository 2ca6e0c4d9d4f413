/*
 * Carries out one HTTP exchange with libcurl's multi interface on the calling thread. The
 * constructor borrows an engine, sets up the handle and attaches it, but nothing is sent until
 * await_head or next_chunk enters run_until. That loop lets libcurl work, and libcurl's callbacks
 * fill the status, headers and body buffer in the same thread, so those need no lock. The loop
 * ends when the wanted data is there, the transfer is over, or a limit or stop throws. A transfer
 * that ended well returns its engine, with its open connections, for the next one.
 */
#include "platform/http_transfer.h"

#include "base/deployment.h"
#include "base/environment.h"
#include "base/text.h"
#include "platform/host_guard.h"

namespace orvanta {
namespace {

using Kind = HttpError::Kind;

constexpr size_t kMaxIdleEngines = 8;
constexpr long kIdleConnectionSeconds = 90;
constexpr long kKeepAliveSeconds = 30;
constexpr size_t kMaxHeadBytes = 256 * 1024;

// curl_slist_append returns the head of the list, which is new when the list was empty, so
// ownership is given up and taken back around the call. The text is copied.
void append(auto& list, const std::string& text) { list.reset(curl_slist_append(list.release(), text.c_str())); }

std::string header_line(const std::string& name, const std::string& value) {
  // A line break inside a value would start another header, and a zero byte would cut the text
  // short when it is passed on as a C string.
  const auto breaks_line = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  if (std::ranges::any_of(name + value, breaks_line)) throw HttpError(Kind::invalid_request, "invalid header value");
  return fmt::format("{}: {}", name, value);
}

}  // namespace

HttpConnections::HttpConnections() {
  // The static runs the global setup once per process; later objects see the same result.
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (started != CURLE_OK) throw Error(curl_easy_strerror(started));
}

// Takes the engine returned last, or makes a new one. That may be null, which the HttpTransfer
// constructor checks.
HttpConnections::Engine HttpConnections::borrow() {
  const auto idle = idle_.lock();
  if (idle->empty()) return {curl_multi_init(), curl_multi_cleanup};
  Engine engine = std::move(idle->back());
  idle->pop_back();
  return engine;
}

void HttpConnections::give_back(Engine engine) {
  const auto idle = idle_.lock();
  // An engine beyond the limit is destroyed on return, which closes its connections.
  if (idle->size() < kMaxIdleEngines) idle->push_back(std::move(engine));
}

HttpTransfer::HttpTransfer(std::shared_ptr<HttpConnections> connections, const HttpRequest& request, Url url,
                           Deadline total)
    // A guarded request shares nothing: an open connection or a remembered address would get past its check.
    : connections_(request.public_hosts_only ? std::make_shared<HttpConnections>() : std::move(connections)),
      engine_(connections_->borrow()),
      url_(std::move(url)),
      total_(total),
      idle_timeout_(request.idle_timeout),
      stop_(request.stop) {
  if (!engine_ || !handle_) throw HttpError(Kind::transport, "could not start a transfer");
  const curl_write_callback on_header = [](char* data, size_t, size_t size, void* self) -> size_t {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    transfer.take_header_line({data, size});
    // Returning anything but the size makes libcurl abort the transfer. The sum is not reset
    // between responses, so interim heads and trailers count towards the same 262144 bytes.
    return (transfer.head_bytes_ += size) <= kMaxHeadBytes ? size : 0;
  };
  const curl_write_callback on_body = [](char* data, size_t, size_t size, void* self) {
    static_cast<HttpTransfer*>(self)->received_.append(data, size);
    return size;
  };
  CURL* curl = handle_.get();
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text_);
  // Without this libcurl may use signals to time out name lookups, which does not suit a process
  // with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A stop must not wait for a name lookup that is still under way.
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  set_content(request);
  set_route(request);
  // Attaching comes last because the steps before it may throw, and the destructor that detaches
  // the handle does not run for an object whose constructor threw.
  curl_multi_add_handle(engine_.get(), curl);
}

HttpTransfer::~HttpTransfer() {
  // The handle must leave the engine first: the engine may go on to another transfer, while the
  // handle is freed with this object.
  curl_multi_remove_handle(engine_.get(), handle_.get());
  // An unfinished HTTP/2 stream would leave its connection open, so its engine is not kept.
  if (outcome_ == CURLE_OK) connections_->give_back(std::move(engine_));
}

void HttpTransfer::set_content(const HttpRequest& request) {
  CURL* curl = handle_.get();
  for (const auto& [name, value] : request.headers) append(header_lines_, header_line(name, value));
  // Empty values switch off headers that libcurl would add to a request with a body.
  append(header_lines_, "Expect:");
  append(header_lines_, "Content-Type:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_lines_.get());
  // A User-Agent among the request's own headers takes precedence over this one.
  curl_easy_setopt(curl, CURLOPT_USERAGENT, deployment::kUserAgent.data());
  // Otherwise libcurl would wait for the body that a HEAD response's Content-Length announces.
  if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (request.method == "POST" || !request.body.empty()) {
    // The size must be set before the body, because COPYPOSTFIELDS copies that many bytes. Without
    // it the copy would end at the first zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.data());
  }
  // This replaces just the method's name: a PUT with a body is handled as a POST above but sent as
  // PUT.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

void HttpTransfer::set_route(const HttpRequest& request) {
  CURL* curl = handle_.get();
  curl_easy_setopt(curl, CURLOPT_URL, url_.text.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Otherwise a proxy's "200 Connection established" would reach take_header_line and pass for the
  // server's head.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Zero selects libcurl's own default limit, not an unlimited wait.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.value_or(0ms).count()));
  curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, kKeepAliveSeconds);
  if (url_.is_loopback()) curl_easy_setopt(curl, CURLOPT_PROXY, "");
  if (const auto file = environment_variable("SSL_CERT_FILE")) curl_easy_setopt(curl, CURLOPT_CAINFO, file->c_str());
  if (!request.public_hosts_only) return;

  // A refused host throws here, before the handle is attached, so no request goes out.
  auto addresses = resolve_public_host(url_);
  // An empty list means that the host is itself an address, already checked, with no name to pin.
  if (addresses.empty()) return;
  for (std::string& address : addresses) {
    if (contains(address, ':')) address = fmt::format("[{}]", address);
  }
  // Makes an entry of the form host:port:address,address. libcurl then uses these addresses
  // instead of looking the name up again, so it connects to what was checked.
  append(pinned_addresses_, fmt::format("{}:{}:{}", url_.host, url_.port.value_or(0), join(addresses, ",")));
  curl_easy_setopt(curl, CURLOPT_RESOLVE, pinned_addresses_.get());
}

// Receives one header line at a time. After "HTTP/1.1 100 Continue" the blank line leaves the head
// open, and the next status line clears the interim headers; after a 200 the blank line completes
// it. Later lines, such as trailers, are ignored.
void HttpTransfer::take_header_line(std::string_view line) {
  if (head_complete_) return;
  line = trim(line, " \t\r\n");
  if (line.starts_with("HTTP/")) {
    const auto words = split_whitespace(line);
    status_ = words.size() > 1 ? parse_number<int>(words[1]).value_or(0) : 0;
    headers_.clear();
  } else if (const auto header = split_once(line, ":")) {
    headers_.emplace_back(header->first, trim(header->second, " \t"));
  } else if (line.empty()) {
    head_complete_ = status_ >= 200;
  }
}

void HttpTransfer::await_head(const Deadline& first_byte) {
  // Body bytes that arrive along with the head stay in received_ for next_chunk.
  run_until([this] { return head_complete_; }, first_byte, Kind::first_byte_timeout);
  if (head_complete_) return;
  throw_if_failed();
  throw HttpError(Kind::transport, "connection closed before the response was complete");
}

std::optional<std::string_view> HttpTransfer::next_chunk() {
  // The idle limit starts anew with each call, so time the caller spends between pieces does not
  // count. Bytes received before a failure are handed out first, and the next call throws.
  run_until([this] { return !received_.empty(); }, Deadline(idle_timeout_), Kind::idle_timeout);
  if (received_.empty()) {
    throw_if_failed();
    return std::nullopt;
  }
  // Swapping keeps the returned view valid while libcurl appends to the other buffer, and lets
  // both buffers reuse their memory.
  handed_out_.swap(received_);
  received_.clear();
  return handed_out_;
}

void HttpTransfer::run_until(const std::function<bool()>& ready, const Deadline& deadline, Kind when_late) {
  // curl_multi_wakeup may be called from another thread. A wakeup that comes before the poll makes
  // that poll return at once, so a stop between the check and the poll is not lost.
  const std::stop_callback on_stop(stop_, [this] { curl_multi_wakeup(engine_.get()); });
  while (true) {
    if (stop_.stop_requested()) throw Cancelled();
    // Checked before the time limit, so data that is already here is delivered even when the total
    // time is up. A stop still comes first.
    if (ready() || outcome_) return;
    if (total_.passed()) throw HttpError(Kind::total_timeout, "operation timed out");
    int count = 0;
    if (const CURLMcode code = curl_multi_perform(engine_.get(), &count)) {
      throw HttpError(Kind::transport, curl_multi_strerror(code));
    }
    // The engine holds a single handle, so a message here can only be about this transfer.
    if (const CURLMsg* done = curl_multi_info_read(engine_.get(), &count)) outcome_ = done->data.result;
    // Asked again before the deadline, so data that arrived in this round still counts.
    if (ready() || outcome_) return;
    if (deadline.passed()) throw HttpError(when_late, "operation timed out");
    curl_multi_poll(engine_.get(), nullptr, 0, std::min(deadline.poll_millis(), total_.poll_millis()), nullptr);
  }
}

void HttpTransfer::throw_if_failed() const {
  if (!outcome_ || outcome_ == CURLE_OK) return;
  // The only limit that libcurl itself watches is the one on connecting.
  constexpr CURLcode kNeverConnected[] = {CURLE_COULDNT_RESOLVE_PROXY, CURLE_COULDNT_RESOLVE_HOST,
                                          CURLE_COULDNT_CONNECT, CURLE_OPERATION_TIMEDOUT};
  // The error buffer holds the more specific text, but libcurl does not fill it for every failure.
  throw HttpError(is_one_of(*outcome_, kNeverConnected) ? Kind::connect : Kind::transport,
                  error_text_[0] ? error_text_ : curl_easy_strerror(*outcome_));
}

}  // namespace orvanta
