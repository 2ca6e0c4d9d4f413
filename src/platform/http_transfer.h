// One request to one address, driven through libcurl by the thread that waits for it. Only http.cpp uses this.
#pragma once

#include <curl/curl.h>

#include "base/guarded.h"
#include "platform/http.h"

namespace orvanta {

/// Idle libcurl engines, each with the connections its last transfers left open.
class HttpConnections {
 public:
  using Engine = std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)>;

  HttpConnections();
  Engine borrow();
  void give_back(Engine engine);

 private:
  // Locked because copies of a client share this list between threads.
  Guarded<std::vector<Engine>> idle_;
};

// Use it in order: construct, await_head, then next_chunk until it returns nothing. Only the stop
// callback touches it from another thread.
class HttpTransfer {
 public:
  HttpTransfer(std::shared_ptr<HttpConnections> connections, const HttpRequest& request, Url url, Deadline total);
  // libcurl holds pointers to this object and its error buffer, so it must stay at one address.
  HttpTransfer(const HttpTransfer&) = delete;
  ~HttpTransfer();

  void await_head(const Deadline& first_byte);
  std::optional<std::string_view> next_chunk();

  const Url& url() const { return url_; }
  int status() const { return status_; }
  const HttpHeaders& headers() const { return headers_; }

 private:
  using TextList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

  void set_content(const HttpRequest& request);
  void set_route(const HttpRequest& request);
  void take_header_line(std::string_view line);
  void run_until(const std::function<bool()>& ready, const Deadline& deadline, HttpError::Kind when_late);
  void throw_if_failed() const;

  std::shared_ptr<HttpConnections> connections_;
  HttpConnections::Engine engine_;
  // Declared after the engine and therefore freed before it.
  std::unique_ptr<CURL, void (*)(CURL*)> handle_{curl_easy_init(), curl_easy_cleanup};
  TextList header_lines_{nullptr, curl_slist_free_all};
  TextList pinned_addresses_{nullptr, curl_slist_free_all};
  char error_text_[CURL_ERROR_SIZE] = {};

  Url url_;
  Deadline total_;
  std::optional<Duration> idle_timeout_;
  std::stop_token stop_;

  // Zero until a status line with a readable number arrives.
  int status_ = 0;
  HttpHeaders headers_;
  size_t head_bytes_ = 0;
  bool head_complete_ = false;
  // Body bytes the callback has stored but next_chunk has not yet handed out.
  std::string received_;
  std::string handed_out_;
  // Unset while the transfer runs. Testing it asks whether the transfer has ended, not whether it
  // failed: CURLE_OK counts as set.
  std::optional<CURLcode> outcome_;
};

}  // namespace orvanta
