#include "platform/credentials.h"

#include <libsecret/secret.h>

#include <memory>
#include <mutex>

#include "base/deployment.h"
#include "base/error.h"
#include "base/text.h"

namespace orvanta {
namespace {

constexpr std::string_view kMask = "****";

const char* const kService = deployment::kIdentifier.data();

const SecretSchema kSchema = {
    .name = "org.freedesktop.Secret.Generic",
    .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
    .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

/// One call to the service. Calls take turns, because two threads that open the shared session at once corrupt it.
class Call {
 public:
  ~Call() { g_clear_error(&error_); }

  GError** error() { return &error_; }

  void check() const {
    if (error_) throw Error(error_->message);
  }

  void check_unless_service_is_absent() const {
    if (!service_is_absent()) check();
  }

 private:
  bool service_is_absent() const {
    if (!error_) return false;
    if (g_error_matches(error_, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)) return true;
    if (g_error_matches(error_, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) return true;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus) g_object_unref(bus);
    return !bus;
  }

  static inline std::mutex turn_;
  std::lock_guard<std::mutex> lock_{turn_};
  GError* error_ = nullptr;
};

}  // namespace

std::optional<std::string> read_secret(const std::string& account) {
  Call call;
  const std::unique_ptr<gchar, void (*)(gchar*)> secret(
      secret_password_lookup_sync(&kSchema, nullptr, call.error(), "service", kService, "username", account.c_str(),
                                  nullptr),
      secret_password_free);
  call.check_unless_service_is_absent();
  if (!secret) return std::nullopt;
  return secret.get();
}

void store_secret(const std::string& account, const std::string& secret) {
  const std::string label = fmt::format("{} ({})", deployment::kProductName, account);
  Call call;
  secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, call.error(),
                             "service", kService, "username", account.c_str(), nullptr);
  call.check();
}

void delete_secret(const std::string& account) {
  Call call;
  secret_password_clear_sync(&kSchema, nullptr, call.error(), "service", kService, "username", account.c_str(),
                             nullptr);
  call.check_unless_service_is_absent();
}

std::string mask_secret(std::string_view secret, size_t leading_chars) {
  secret = trim(secret);
  if (secret.empty()) return "";
  if (char_count(secret) <= 8) return std::string(kMask);
  return fmt::format("{}{}{}", first_chars(secret, leading_chars), kMask, last_chars(secret, 4));
}

bool is_masked(std::string_view text) { return contains(text, kMask); }

bool is_masked_or_blank(std::string_view text) { return is_masked(text) || is_blank(text); }

}  // namespace orvanta
