// GLib's ways in C++ terms: owned objects, signals bound to member functions, and work handed to the window's thread.
#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>

namespace orvanta::window {

template <class T>
using Object = std::shared_ptr<T>;

/// Takes over a reference that the caller holds.
template <class T>
Object<T> adopt(T* object) {
  return object ? Object<T>(object, g_object_unref) : nullptr;
}

/// Adds a reference of its own.
template <class T>
Object<T> retain(T* object) {
  return adopt(static_cast<T*>(g_object_ref(object)));
}

/// Calls `method` on `self` for each signal. It takes the signal's parameters, or the first few, without the sender.
template <auto method, class Self>
void connect(gpointer sender, const char* signal, Self* self) {
  constexpr auto thunk = []<class Result, class... Params>(Result (Self::*)(Params...)) {
    return +[](Self* receiver, Params... params) -> Result { return (receiver->*method)(params...); };
  }(method);
  g_signal_connect_data(sender, signal, reinterpret_cast<GCallback>(thunk), self, nullptr, G_CONNECT_SWAPPED);
}

/// Any thread may call this. Tasks run in the order they were handed over.
void on_window_thread(std::function<void()> task);

/// Hands the bytes to GLib without copying them.
GBytes* to_gbytes(std::string bytes);

}  // namespace orvanta::window
