// The floor under the application's start: a window of the same size with an empty page. Prints the time at which the
// page has been drawn, in milliseconds since 1970.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kPage[] = "<script>requestAnimationFrame(() => setTimeout(() => document.title = Date.now()))</script>";

void print_title(WebKitWebView* view) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || *title == '\0') return;
  std::puts(title);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main() {
  gtk_init(nullptr, nullptr);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  g_signal_connect(view, "notify::title", G_CALLBACK(print_title), nullptr);
  webkit_web_view_load_html(view, kPage, nullptr);
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(window, 1400, 900);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_main();
}
