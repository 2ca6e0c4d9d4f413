// Decides whether a call from a page may go on to its command. The application's own content may call all of the
// application's commands and, from the main window, a fixed list of plug-in commands. Other content may call nothing.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace orvanta {

enum class CallOrigin { local, remote };

/// "plugin:dialog|open" is one; "read_file" is not.
bool is_plugin_command(std::string_view command);

const std::set<std::string, std::less<>>& permitted_plugin_commands();

/// Throws the refusal. What a command may do with its arguments is for the command to judge.
void check_front_end_call(std::string_view command, std::string_view window_label, CallOrigin origin);

}  // namespace orvanta
