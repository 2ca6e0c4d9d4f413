// The floor under a command's round trip: a web view whose only handler returns each message as it came. Prints the
// milliseconds that one round trip takes.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kPage[] = R"(<script>(async () => {
  const send = (message) => webkit.messageHandlers.echo.postMessage(message);
  const batches = [];
  for (let batch = 0; batch < 11; batch++) {
    const start = performance.now();
    for (let trip = 0; trip < 300; trip++) await send("ping");
    batches.push((performance.now() - start) / 300);
  }
  send(batches.sort((a, b) => a - b)[5]);
})()</script>)";

gboolean echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply) {
  if (jsc_value_is_number(message)) {
    std::printf("%f\n", jsc_value_to_double(message));
    std::fflush(stdout);
    std::_Exit(0);
  }
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

}  // namespace

int main() {
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-with-reply-received", G_CALLBACK(echo), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "echo", nullptr);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, nullptr);
  gtk_main();
}
