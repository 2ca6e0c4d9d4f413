/*
 * Hosts the application's page in a WebKit view and connects it to the channel behind it. Requests
 * under the page's scheme are answered on worker threads, script calls get their replies later,
 * and events travel to the page in batches. Whatever touches a WebKit object returns to the
 * window's thread first. The view also decides where its frames may navigate, reloads after a
 * crash, and asks the page before the window closes. Each committed load resets what belonged to
 * the page before.
 */
#include "window/page_view.h"

#include "base/deployment.h"
#include "base/text.h"
#include "platform/folders.h"
#include "shell/web/front_end.h"
#include "window/files.h"

namespace orvanta::window {
namespace {

// WebKit exposes this to scripts as window.webkit.messageHandlers.orvanta, so whatever posts
// messages there depends on the name.
constexpr char kMessageHandler[] = "orvanta";
/// A page that crashes again this soon would only crash in a loop.
constexpr Duration kShortestLife = 5s;

// A list of what stays in the menu; `on_context_menu` removes every other entry, separators
// included.
constexpr WebKitContextMenuAction kEditingActions[] = {WEBKIT_CONTEXT_MENU_ACTION_CUT,
                                                       WEBKIT_CONTEXT_MENU_ACTION_COPY,
                                                       WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                                                       WEBKIT_CONTEXT_MENU_ACTION_DELETE,
                                                       WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
                                                       WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
                                                       WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
                                                       WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};

/// Without a home folder the window still opens, and the page's storage lasts for this run.
Object<WebKitWebsiteDataManager> make_data_manager() {
  const auto data_dir = if_possible(app_data_dir);
  if (!data_dir) return adopt(webkit_website_data_manager_new_ephemeral());
  return adopt(webkit_website_data_manager_new("base-data-directory", (*data_dir / "webview").c_str(),
                                               "base-cache-directory", (*data_dir / "webview/cache").c_str(), nullptr));
}

// Copies the address and the range into plain strings, so that a worker can use them without
// touching the WebKit request.
WebRequest read_request(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = headers ? soup_message_headers_get_one(headers, "Range") : nullptr;
  return {.url = webkit_uri_scheme_request_get_uri(request),
          .range = range ? std::optional<std::string>(range) : std::nullopt};
}

void finish_request(WebKitURISchemeRequest* request, WebResponse answer) {
  // Measured before the next line moves the body away.
  const auto length = static_cast<gint64>(answer.body.size());
  g_autoptr(GBytes) body = to_gbytes(std::move(answer.body));
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(body));
  const auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes over `headers`, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

/// WebKit's objects may be released only on the window's thread, whichever thread drops the last copy.
template <class T>
std::shared_ptr<T> released_on_window_thread(T* object, void (*release)(T*)) {
  // The deleter runs on whichever thread drops the last copy, and only posts the release to the
  // window's thread.
  return {object, [release](T* last) { on_window_thread([=] { release(last); }); }};
}

// What is needed to answer a script's call after its handler has returned. The context is kept
// along with the reply because the answer must be created as a value inside it.
struct PendingCall {
  Object<JSCContext> context;
  std::unique_ptr<WebKitScriptMessageReply, void (*)(WebKitScriptMessageReply*)> reply;

  void answer(std::string text) const {
    g_autoptr(GBytes) bytes = to_gbytes(std::move(text));
    // Built from bytes with a length, so a zero character doesn't cut the text short.
    const auto value = adopt(jsc_value_new_string_from_bytes(context.get(), bytes));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  }
};

using OnScriptResult = std::function<void(JSCValue*)>;

/// Runs the body of an async function that sees `text` under that name. The result is null when it fails.
void call_in_page(WebKitWebView* view, const char* body, const std::string& text, OnScriptResult on_result) {
  // A C callback can't capture, so the C++ function travels as the user data. WebKit calls this
  // once, and the unique_ptr then deletes the function.
  const GAsyncReadyCallback finish = [](GObject* source, GAsyncResult* result, gpointer callback) {
    const auto value =
        adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
    const std::unique_ptr<OnScriptResult> on_result(static_cast<OnScriptResult*>(callback));
    (*on_result)(value.get());
  };
  // The text is passed as an argument instead of being pasted into the script, so quotes and line
  // breaks in it need no escaping.
  webkit_web_view_call_async_javascript_function(view, body, -1, g_variant_new_parsed("{'text': <%s>}", text.c_str()),
                                                 nullptr, nullptr, nullptr, finish,
                                                 new OnScriptResult(std::move(on_result)));
}

// The result points into the decision's own request and must not outlive it.
std::string_view target_of_navigation(WebKitPolicyDecision* decision) {
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

/// Only when the answer arrives does WebKit say which frame it is for.
bool replaces_application(WebKitPolicyDecision* decision, std::string_view origin) {
  auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // An answer for an inner frame passes here, since that frame's address was already judged when
  // it navigated. Only one that would take the application's place from another origin is refused.
  return webkit_response_policy_decision_is_main_frame_main_resource(answer) &&
         !has_origin(webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(answer)), origin);
}

}  // namespace

// The channel may report events from any thread, so its callback only posts the delivery. That
// callback and the signal handlers hold a plain pointer to this object.
PageView::PageView(Core& core, AppContext context, bool automation)
    : app_(core.app()), channel_(core.app(), core.commands(), std::move(context), [this] {
        on_window_thread([this] { deliver_events(); });
      }) {
  // The context, the content manager and the automation flag can be set only while the view is
  // created. It takes its own references, so the temporaries may go at the end of the statement.
  // Sinking the new widget's floating reference gives `view_` one to own.
  view_ = adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", make_web_context(automation).get(), "user-content-manager",
      make_bridge().get(), "settings", make_settings().get(), "is-controlled-by-automation", automation, nullptr))));
  connect<&PageView::on_decide_policy>(view_.get(), "decide-policy", this);
  connect<&PageView::on_load_changed>(view_.get(), "load-changed", this);
  connect<&PageView::on_web_process_terminated>(view_.get(), "web-process-terminated", this);
  connect<&PageView::on_context_menu>(view_.get(), "context-menu", this);
}

Object<WebKitWebContext> PageView::make_web_context(bool automation) {
  auto context = adopt(webkit_web_context_new_with_website_data_manager(make_data_manager().get()));
  const auto serve = [](WebKitURISchemeRequest* request, gpointer self) {
    static_cast<PageView*>(self)->on_request(request);
  };
  // The handler is a plain function without captures, so `this` goes along as its user data and
  // must outlive the context's requests.
  webkit_web_context_register_uri_scheme(context.get(), kPageScheme.data(), serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  // As secure, the scheme keeps the browser features that are limited to secure pages. As
  // CORS-enabled, it can be requested from another origin under CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme.data());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme.data());
  connect<&PageView::on_automation_started>(context.get(), "automation-started", this);
  webkit_web_context_set_automation_allowed(context.get(), automation);
  return context;
}

Object<WebKitUserContentManager> PageView::make_bridge() {
  auto manager = adopt(webkit_user_content_manager_new());
  // Yields "(function)({settings});", so bridge.js must be a single function expression, and the
  // settings' JSON becomes its argument.
  const std::string source =
      fmt::format("({})({});", find_embedded(window_scripts(), "bridge.js").value(), channel_.bridge_settings().dump());
  // Runs before the page's own scripts and only in the top frame, so embedded frames don't get the
  // bridge.
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager.get(), script);
  // Connected before the handler is registered, so that no early message goes unheard.
  connect<&PageView::on_call>(manager.get(), "script-message-with-reply-received", this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), kMessageHandler, nullptr);
  return manager;
}

Object<WebKitSettings> PageView::make_settings() const {
  const bool development = channel_.context().build == BuildKind::development;
  auto settings = adopt(webkit_settings_new());
  // Inspect Element stays in the context menu's list, but WebKit offers it only with these extras,
  // thus in development builds.
  webkit_settings_set_enable_developer_extras(settings.get(), development);
  webkit_settings_set_enable_page_cache(settings.get(), false);
  return settings;
}

void PageView::load_application() {
  const std::string url = fmt::format("{}/{}", channel_.context().origin, kMainWindow.page);
  // Handing the text over with its address gives the page the same origin as a load would. The
  // fallback goes through `on_request`, where the policy comes as a header.
  if (const auto page = front_end_page_text(channel_.context())) {
    webkit_web_view_load_html(view_.get(), page->c_str(), url.c_str());
  } else {
    webkit_web_view_load_uri(view_.get(), url.c_str());
  }
}

gboolean PageView::on_call(JSCValue* message, WebKitScriptMessageReply* reply) {
  // The reply is referenced because the answer comes after this handler has returned. Each
  // callback copies `call`, and the last copy to go releases both members.
  const auto call = released_on_window_thread<PendingCall>(
      new PendingCall{retain(jsc_value_get_context(message)),
                      {webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref}},
      [](PendingCall* done) { delete done; });
  g_autofree char* text = jsc_value_to_string(message);
  // The page's address comes from the last committed load, not from the message itself.
  channel_.call(page_url_, text ? text : "", [call](std::string answer) {
    on_window_thread([call, answer = std::move(answer)]() mutable { call->answer(std::move(answer)); });
  });
  // Tells WebKit that the reply is taken care of, though it may come later.
  return TRUE;
}

void PageView::deliver_events() {
  const std::string events = channel_.take_events();
  // The "?." skips a page that has no bridge. The size is reported back even when the script
  // fails, so the channel isn't left waiting for those events.
  call_in_page(view_.get(), "window.__ORVANTA_PAGE__?.deliver(text)", events,
               [this, size = events.size()](JSCValue*) { channel_.events_handled(size); });
}

void PageView::on_request(WebKitURISchemeRequest* request) {
  const auto pending = released_on_window_thread<WebKitURISchemeRequest>(
      g_object_ref(request), [](WebKitURISchemeRequest* done) { g_object_unref(done); });
  run_at_thread_edge([&] {
    // `read_request` runs while the capture is made, still on the window's thread, and the worker
    // gets only the strings.
    app_.spawn([this, pending, wanted = read_request(request)] {
      on_window_thread(
          [pending, answer = channel_.serve(wanted)]() mutable { finish_request(pending.get(), std::move(answer)); });
    });
  });
}

gboolean PageView::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  // A response is judged by the frame it is for, a new window is always refused, and a plain
  // navigation is judged by its target. The order matters, since `target_of_navigation` expects a
  // navigation action.
  const bool refused =
      type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE
          ? replaces_application(decision, channel_.context().origin)
          : type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !may_load_in_frame(target_of_navigation(decision));
  if (refused) webkit_policy_decision_ignore(decision);
  // Returning true ends the matter with the refusal above, while false leaves the decision to
  // WebKit's default.
  return refused;
}

bool PageView::may_load_in_frame(std::string_view url) const {
  return has_origin(url, channel_.context().origin) || has_origin(url, kAssetOrigin) || url.starts_with("blob:") ||
         url.starts_with("about:");
}

void PageView::on_load_changed(WebKitLoadEvent event) {
  // Before the commit the old page is still in place, and its state must last until then.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  page_url_ = webkit_web_view_get_uri(view_.get());
  channel_.forget_page();
  // The question whether to close went to the page that is gone, so its answer must not close the
  // window any more.
  on_consent_ = nullptr;
  // An empty page has no answer that could have been refused.
  if (page_url_.starts_with("about:")) load_application();
}

void PageView::on_web_process_terminated() {
  warn("the page's process ended unexpectedly");
  // The time of each crash is recorded, whether or not a reload follows. After a crash at 10 s,
  // one at 13 s leaves the page down, while one at 16 s reloads it.
  if (elapsed_since(std::exchange(last_crash_, Clock::now())) > kShortestLife) load_application();
}

/// A browser's entries, such as going back or reloading, would throw the user's work away.
gboolean PageView::on_context_menu(WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) {
  // Goes from the end, so that a removal doesn't shift the positions still to be visited.
  for (guint position = webkit_context_menu_get_n_items(menu); position-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
    if (!is_one_of(webkit_context_menu_item_get_stock_action(item), kEditingActions)) {
      webkit_context_menu_remove(menu, item);
    }
  }
  // True keeps WebKit from showing a menu that has nothing left in it.
  return webkit_context_menu_get_n_items(menu) == 0;
}

void PageView::on_automation_started(WebKitAutomationSession* session) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, deployment::kProductName.data());
  webkit_automation_session_set_application_info(session, info);
  connect<&PageView::view_for_automation>(session, "create-web-view", this);
}

void PageView::ask_to_close(std::function<void()> on_consent) {
  // A page that hangs can't answer, so it isn't asked and the close goes ahead.
  if (!webkit_web_view_get_is_web_process_responsive(view_.get())) return on_consent();
  // While a question is open, a further request only replaces the function to run, so the page is
  // not asked twice.
  const bool already_asking = std::exchange(on_consent_, std::move(on_consent)) != nullptr;
  if (already_asking) return;
  call_in_page(view_.get(), "return window.__ORVANTA_PAGE__.mayClose()", "", [this](JSCValue* answer) {
    // Emptied before it runs, so that the next request asks again. It is already empty if another
    // page was loaded meanwhile.
    const auto proceed = std::exchange(on_consent_, nullptr);
    // A failed script gives no answer and counts as consent, so a broken page can't hold the
    // window open. Only an answer that converts to false does.
    if (proceed && (!answer || jsc_value_to_boolean(answer))) proceed();
  });
}

}  // namespace orvanta::window
