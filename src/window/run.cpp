#include "window/run.h"

#include <glib-unix.h>

#include <clocale>

#include "base/deployment.h"
#include "base/text.h"
#include "platform/child.h"
#include "platform/folders.h"
#include "platform/signals.h"
#include "window/desktop_services.h"
#include "window/dialogs.h"
#include "window/files.h"
#include "window/page_view.h"

namespace orvanta::window {
namespace {

constexpr int kStartFailure = 101;

void start_toolkit() {
  // The desktop finds the window's name and icon through the entry of this name.
  g_set_prgname(deployment::kIdentifier.data());
  g_set_application_name(deployment::kProductName.data());
  if (!gtk_init_check(nullptr, nullptr)) fail("cannot open the display");
  // GTK has adopted the user's locale, whose decimal comma must not reach files or peers.
  std::setlocale(LC_NUMERIC, "C");
}

void set_default_icons() {
  GList* icons = nullptr;
  for (const EmbeddedFile& file : window_icons()) {
    const auto png = adopt(g_memory_input_stream_new_from_data(file.content.data(), std::ssize(file.content), nullptr));
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_stream(png.get(), nullptr, nullptr)) icons = g_list_append(icons, icon);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

class Application {
 public:
  Application(AppContext context, std::vector<std::string> arguments)
      : page_(core_, std::move(context), is_one_of("--automation", arguments)) {
    build_window();
    offer_desktop(std::move(arguments));
  }

  [[noreturn]] void run() {
    const GUnixFDSourceFunc on_signal = [](int, GIOCondition, gpointer self) -> gboolean {
      static_cast<Application*>(self)->exit(0);
    };
    g_unix_fd_add(exit_signal_descriptor(), G_IO_IN, on_signal, this);
    page_.load_application();
    // The page's process starts with the load, so what only the shown window needs comes after it.
    set_default_icons();
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_widget_grab_focus(page_.widget());
    while (true) g_main_context_iteration(nullptr, true);
  }

 private:
  void build_window() {
    gtk_window_set_title(window_, deployment::kProductName.data());
    gtk_window_set_role(window_, kMainWindow.label.data());
    gtk_window_set_default_size(window_, kMainWindow.width, kMainWindow.height);
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    gtk_widget_set_size_request(page_.widget(), kMainWindow.min_width, kMainWindow.min_height);
    gtk_container_add(GTK_CONTAINER(window_), page_.widget());
    connect<&Application::on_close_requested>(window_, "delete-event", this);
  }

  void offer_desktop(std::vector<std::string> arguments) {
    core_.app().state<plugins::Desktop>() = {
        .choose_files = std::bind_front(choose_files, window_),
        .show_message = std::bind_front(show_message, window_),
        .notify = send_notification,
        .reveal = reveal_in_file_manager,
        .exit = [this](int status) { on_window_thread([this, status] { exit(status); }); },
        .restart = [this] { on_window_thread([this] { restart(); }); },
        .launch_arguments = std::move(arguments),
    };
  }

  gboolean on_close_requested() {
    page_.ask_to_close([this] { exit(0); });
    return GDK_EVENT_STOP;
  }

  [[noreturn]] void restart() {
    core_.shut_down();
    run_at_thread_edge([] { spawn_detached({.program = executable_path()}); });
    exit(0);
  }

  /// The window goes at once; stopping the children can take a moment.
  [[noreturn]] void exit(int status) {
    gtk_widget_hide(GTK_WIDGET(window_));
    gdk_display_flush(gdk_display_get_default());
    core_.exit(status);
  }

  Core core_;
  PageView page_;
  GtkWindow* window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
};

}  // namespace

void run(FrontEndBundle front_end, BuildKind build, std::vector<std::string> arguments) {
  try {
    // From here on a signal waits for the event loop instead of ending the process with its children still running.
    exit_signal_descriptor();
    AppContext context =
        attempt("failed to create the application context: ", [&] { return generate_context(front_end, build); });
    attempt("Failed to setup app: ", start_toolkit);
    Application(std::move(context), std::move(arguments)).run();
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
  }
  exit_leaving_no_children(kStartFailure);
}

}  // namespace orvanta::window
