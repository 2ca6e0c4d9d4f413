// Facts about the application and the machine, notifications, the link that started the application, and its end.
#include "platform/system.h"
#include "base/deployment.h"
#include "shell/plugins/groups.h"
#include "shell/plugins/plugins.h"

namespace orvanta::plugins {
namespace {

struct Notification {
  // Stands when the page sends no title, because the record below fills missing fields with their
  // defaults.
  std::string title{deployment::kProductName};
  std::string body;
};
ORVANTA_RECORD(Notification, camel_case | or_default, title, body)

void notify(Desktop& desktop, const Notification& notification) {
  desktop.notify(notification.title, notification.body);
}

// Works on a copy, so asking again gives the same links. The colon belongs to the prefix: with a
// scheme "x", the argument "x:open" is kept, while "xy:open" and ordinary arguments fall away.
// Without any link the page gets null, not an empty array.
std::optional<std::vector<std::string>> current_deep_links(Desktop& desktop) {
  std::vector<std::string> links = desktop.launch_arguments;
  const std::string prefix = fmt::format("{}:", deployment::kUrlScheme);
  std::erase_if(links, [&](const std::string& argument) { return !argument.starts_with(prefix); });
  return links.empty() ? std::nullopt : std::optional(links);
}

// No code means 0, an ordinary successful end.
void exit(Desktop& desktop, std::optional<int> code) { desktop.exit(code.value_or(0)); }

void restart(Desktop& desktop) { desktop.restart(); }

// Makes a command without parameters out of a constant. The value is taken by reference because a
// type like std::string_view cannot itself be a template argument, so it must be an object with
// static storage.
template <const auto& value>
auto constant() {
  return value;
}

// Does the same for one field of the system's facts, chosen by member pointer and read when the
// command is called.
template <auto member>
auto system_fact() {
  return system_info().*member;
}

/// A Linux desktop shows any program's notifications without asking.
constexpr bool kMayNotify = true;
// Answers a request for permission at once, with no prompt. It has to agree with `kMayNotify`, or
// the page would be told two different things.
constexpr std::string_view kNotificationPermission = "granted";

}  // namespace

void register_system(CommandTable& table) {
  table.add("plugin:app|name", constant<deployment::kProductName>);
  table.add("plugin:app|identifier", constant<deployment::kIdentifier>);
  table.add("plugin:app|version", constant<deployment::kVersion>);

  table.add("plugin:os|platform", system_fact<&SystemInfo::name>);
  // Reports the same field as "platform", so the two cannot differ.
  table.add("plugin:os|os_type", system_fact<&SystemInfo::name>);
  table.add("plugin:os|family", system_fact<&SystemInfo::family>);
  table.add("plugin:os|version", system_fact<&SystemInfo::version>);
  table.add("plugin:os|arch", system_fact<&SystemInfo::architecture>);
  table.add("plugin:os|exe_extension", system_fact<&SystemInfo::executable_extension>);
  table.add("plugin:os|locale", system_fact<&SystemInfo::locale>);

  table.add("plugin:notification|notify", notify, {"options"});
  table.add("plugin:notification|is_permission_granted", constant<kMayNotify>);
  table.add("plugin:notification|request_permission", constant<kNotificationPermission>);

  // No keys are listed for this one or for `restart`, as both take only the `Desktop`, which does
  // not come from the page.
  table.add("plugin:deep-link|get_current", current_deep_links);
  table.add("plugin:process|exit", exit, {"code"});
  table.add("plugin:process|restart", restart);
}

}  // namespace orvanta::plugins
