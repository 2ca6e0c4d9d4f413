// The web view that shows the front end. It carries the page channel's calls, events and requests between WebKit and
// the core, and keeps the view on the application's own page.
#pragma once

#include <webkit2/webkit2.h>

#include "core/core.h"
#include "shell/page_channel.h"
#include "window/toolkit.h"

namespace orvanta::window {

/// Lives on the window's thread, until the process ends.
class PageView {
 public:
  /// With `automation` a WebDriver server may take control of the view.
  PageView(Core& core, AppContext context, bool automation);
  PageView(const PageView&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  void load_application();

  /// Lets the page save its work or object. A page that cannot answer does not hold the window open.
  void ask_to_close(std::function<void()> on_consent);

 private:
  Object<WebKitWebContext> make_web_context(bool automation);
  Object<WebKitUserContentManager> make_bridge();
  Object<WebKitSettings> make_settings() const;

  gboolean on_call(JSCValue* message, WebKitScriptMessageReply* reply);
  void deliver_events();
  void on_request(WebKitURISchemeRequest* request);
  gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  bool may_load_in_frame(std::string_view url) const;
  void on_load_changed(WebKitLoadEvent event);
  void on_web_process_terminated();
  gboolean on_context_menu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* target);
  void on_automation_started(WebKitAutomationSession* session);
  WebKitWebView* view_for_automation() { return view_.get(); }

  App& app_;
  PageChannel channel_;
  Object<WebKitWebView> view_;
  std::string page_url_;
  Clock::time_point last_crash_;
  std::function<void()> on_consent_;
};

}  // namespace orvanta::window
