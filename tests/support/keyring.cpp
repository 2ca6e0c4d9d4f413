/*
 * Runs a private D-Bus daemon and a GNOME keyring on it, both kept in a temporary folder, and
 * empties the application's entries whenever a test asks. The start has a fixed order: the bus
 * socket, the environment variable that names it, the keyring, and last this process's own GLib
 * connection. A static object holds the service, so later calls skip the start and just clear.
 */
#include "support/keyring.h"

#include <libsecret/secret.h>

#include "base/deployment.h"
#include "base/files.h"
#include "platform/process.h"
#include "support/checks.h"
#include "support/profile.h"

namespace orvanta::test {
namespace {

/// No service folders: the bus must not start a second, locked keyring by itself.
constexpr std::string_view kBusConfig = R"(<busconfig><type>session</type><listen>{}</listen>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>)";

class SecretService {
 public:
  SecretService() {
    const Path socket = folder_.path() / "bus";
    const std::string address = fmt::format("unix:path={}", socket);
    const Path config = put_file(folder_.path() / "bus.conf", fmt::format(kBusConfig, address));
    bus_.emplace(CommandLine{.program = "dbus-daemon", .args = {"--nofork", "--config-file", config}});
    // The socket's appearance shows that the bus is listening; a keyring started earlier could
    // find nothing to connect to.
    if (!eventually([&] { return path_exists(socket); })) fail("the session bus did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    const std::string home = folder_.path();
    keyring_.emplace(CommandLine{.program = "gnome-keyring-daemon",
                                 .args = {"--foreground", "--unlock", "--components=secrets"},
                                 .env = {{"HOME", home}, {"XDG_DATA_HOME", home}, {"XDG_RUNTIME_DIR", home}}},
                     Streams{.in = Stream::pipe()});
    // With `--unlock` the daemon takes the keyring's password from its input and reads to the end,
    // so the pipe must be closed before the wait below.
    keyring_->in.write_all("test");
    keyring_->in.close();
    if (!eventually(has_default_collection)) fail("the keyring did not start");
    // The bus ends before this process does, which GLib would answer with SIGTERM.
    g_dbus_connection_set_exit_on_close(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), false);
  }

 private:
  // Asks for a property of the default collection and looks just at the exit status. The call
  // fails until the keyring is on the bus and the collection exists; whether it says locked or not
  // is ignored.
  static bool has_default_collection() {
    return run_process({.program = "dbus-send",
                        .args = {"--print-reply", "--dest=org.freedesktop.secrets",
                                 "/org/freedesktop/secrets/aliases/default", "org.freedesktop.DBus.Properties.Get",
                                 "string:org.freedesktop.Secret.Collection", "string:Locked"}})
        .success();
  }

  // Declared first and so destroyed last, after the two children whose socket and data lie in it.
  TempDir folder_{"orvanta-keyring-"};
  std::optional<Child> bus_;
  std::optional<Child> keyring_;
};

}  // namespace

void use_empty_keyring() {
  static const SecretService service;
  // The flag leaves the schema's name out of the match, so entries are found by their `service`
  // attribute under whatever schema they were stored.
  const SecretSchema any_entry = {.name = "any",
                                  .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
                                  .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  secret_password_clear_sync(&any_entry, nullptr, nullptr, "service", deployment::kIdentifier.data(), nullptr);
}

}  // namespace orvanta::test
