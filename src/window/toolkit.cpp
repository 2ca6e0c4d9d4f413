/*
 * Passes heap-allocated C++ values through GLib's untyped callbacks, where destroy frees them as
 * the type they were created with.
 */
#include "window/toolkit.h"

#include "base/thread_pool.h"

namespace orvanta::window {
namespace {

template <class T>
void destroy(gpointer object) {
  delete static_cast<T*>(object);
}

}  // namespace

void on_window_thread(std::function<void()> task) {
  using Task = std::function<void()>;
  const GSourceFunc run = [](gpointer queued) -> gboolean {
    run_at_thread_edge(*static_cast<Task*>(queued));
    return G_SOURCE_REMOVE;
  };
  // The source attaches to the default main context; equal priorities keep the order of adding.
  g_idle_add_full(G_PRIORITY_DEFAULT, run, new Task(std::move(task)), destroy<Task>);
}

GBytes* to_gbytes(std::string bytes) {
  auto* owner = new std::string(std::move(bytes));
  return g_bytes_new_with_free_func(owner->data(), owner->size(), destroy<std::string>, owner);
}

}  // namespace orvanta::window
