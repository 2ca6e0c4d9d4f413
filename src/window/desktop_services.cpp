/*
 * Sends notifications and reveals files through blocking calls on the session bus, where failures
 * surface as exceptions from `call_service`.
 */
#include "window/desktop_services.h"

#include <gio/gio.h>

#include "base/deployment.h"
#include "base/error.h"
#include "base/text.h"
#include "window/toolkit.h"

namespace orvanta::window {
namespace {

// Bounds the wait for a reply, but not the time it takes to connect to the bus.
constexpr int kPatienceMillis = 5000;

/// Both services name their object and their interface after themselves.
void call_service(const std::string& service, const char* method, GVariant* floating_arguments) {
  // Takes the floating arguments over before anything can throw, so they are released even when
  // there is no bus.
  g_autoptr(GVariant) arguments = g_variant_ref_sink(floating_arguments);
  g_autoptr(GError) error = nullptr;
  const auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) fail("{}", error->message);
  // "org.freedesktop.FileManager1" becomes "/org/freedesktop/FileManager1".
  const std::string object = '/' + replace_all(service, ".", "/");
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_sync(bus.get(), service.c_str(), object.c_str(), service.c_str(), method, arguments,
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, kPatienceMillis, nullptr, &error);
  if (!reply) fail("{}", error->message);
}

}  // namespace

void send_notification(const std::string& title, const std::string& body) {
  // A notification's body may be read as markup, so "a < b" goes out as "a &lt; b". The title is
  // plain text.
  g_autofree char* plain_body = g_markup_escape_text(body.c_str(), -1);
  // The 0 replaces no earlier notification, the null arrays are empty, and -1 leaves the expiry to
  // the desktop.
  call_service("org.freedesktop.Notifications", "Notify",
               g_variant_new("(susssasa{sv}i)", deployment::kProductName.data(), 0u, deployment::kIdentifier.data(),
                             title.c_str(), plain_body, nullptr, nullptr, -1));
}

bool reveal_in_file_manager(const Path& item) {
  g_autofree char* uri = g_filename_to_uri(item.c_str(), nullptr, nullptr);
  // A relative path has no URI, so the answer is false without any call.
  return uri && if_possible([&] {
           call_service("org.freedesktop.FileManager1", "ShowItems", g_variant_new_parsed("([%s], '')", uri));
         });
}

}  // namespace orvanta::window
