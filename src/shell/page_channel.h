// Everything that passes between the page and the core, without the toolkit: calls through the gate, their replies,
// events, and the requests under the window's own scheme. The page's end is window/bridge.js.
//
//   call    key "\n" command "\n" arguments as JSON
//   reply   "j" JSON  |  "e" error text  |  "b" size " " ticket
//
// Raw bytes are collected piece by piece, as base64, by calling "channel|fetch" with the ticket in place of arguments.
// A fetch under the window's scheme would carry them as they are, but WebKit passes a body on in 8 KiB messages, which
// is several times slower and holds up keys, clicks and other replies meanwhile.
//
// Every frame can post a message, but only the application's top frame is told the key.
#pragma once

#include "shell/command_table.h"
#include "shell/context.h"
#include "shell/web/response.h"

namespace orvanta {

class PageChannel {
 public:
  /// `on_events_waiting` is called, on the emitting thread, when `take_events` has something again.
  PageChannel(App& app, const CommandTable& commands, AppContext context, std::function<void()> on_events_waiting);

  const AppContext& context() const { return context_; }
  /// What the page's end needs to know, the key among it.
  Json bridge_settings() const;

  /// `respond` is called exactly once, on any thread, and after `on_events_waiting` for the command's own events.
  void call(std::string_view page_url, std::string message, std::function<void(std::string)> respond);

  /// The events that the page listens to, oldest first, as a JSON array of [name, payload].
  std::string take_events();
  /// Says that the page is through with so many bytes of what was taken. While it lags far behind, emitters are slowed.
  void events_handled(size_t bytes);

  /// May read a file, so it belongs on a worker thread.
  WebResponse serve(const WebRequest& request);

  /// Drops the listeners and unfetched replies of a page that has been replaced.
  void forget_page();

 private:
  struct RawReply {
    std::string bytes;
    size_t served = 0;
  };

  std::string encode(Reply reply);
  void queue_event(std::string_view name, std::string_view payload);
  std::string next_raw_piece(std::string_view ticket);

  App& app_;
  const CommandTable& commands_;
  CommandTable plugin_commands_;
  AppContext context_;
  std::string key_;
  std::function<void()> on_events_waiting_;
  std::mutex events_mutex_;
  std::condition_variable page_caught_up_;
  std::string waiting_events_;
  size_t bytes_with_page_ = 0;
  Guarded<std::map<std::string, RawReply, std::less<>>> raw_replies_;
  EventHub::Subscription subscription_;
};

/// Every command that the page can call, the core's and the plug-ins', as `CommandTable::describe` gives them: a JSON
/// object with one line for each command, sorted by name, so that two tables compare line by line.
std::string print_page_commands(const CommandTable& commands);

}  // namespace orvanta
