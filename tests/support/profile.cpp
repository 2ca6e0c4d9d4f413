/*
 * Changes environment variables for the whole process and writes files for tests. ScopedEnv saves
 * the old value, sets the new one and puts the old one back at its end, so scopes for the same
 * variable must end in reverse order.
 */
#include "support/profile.h"

#include "base/environment.h"

namespace orvanta::test {
namespace {

void set_variable(const std::string& name, const std::optional<std::string>& value) {
  value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
}

}  // namespace

void isolate_from_desktop() {
  // An unset address would let D-Bus libraries look for the desktop's bus by themselves; this one
  // makes them fail.
  set_variable("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY",
                           "NERITH_GATEWAY_URL", "NERITH_CONTACT_EMAIL", "DISPLAY", "WAYLAND_DISPLAY"}) {
    set_variable(name, std::nullopt);
  }
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(environment_variable(name_.c_str())) {
  // The old value has been read by now, in the initialisers; `nullopt` there means that the
  // destructor removes the variable.
  set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() { set_variable(name_, previous_); }

Path put_file(const Path& path, std::string_view content) {
  create_dirs(path.parent_path());
  write_bytes(path, content);
  return path;
}

Path put_script(const Path& path, std::string_view body) {
  set_mode(put_file(path, fmt::format("#!/bin/sh\n{}\n", body)), 0755);
  return path;
}

}  // namespace orvanta::test
