/*
 * Turns a table of plug-in groups into a set of full command names and tests each call from a page
 * against it. The origin of the call is judged first, then whether the name has the plug-in
 * prefix, and only for those the window and the set. The result is either a silent return or a
 * thrown refusal, so callers must make the check before they dispatch anything.
 */
#include "shell/gate.h"

#include "base/error.h"
#include "base/text.h"
#include "shell/context.h"

namespace orvanta {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Being listed lets a name pass the gate but binds nothing; a plug-in command that is bound but
// not listed is refused. Names are parted by single spaces, and a text that runs over several
// literals needs the space at the end of each piece, or "write " and "write_file" would fuse into
// one name.
constexpr std::pair<std::string_view, std::string_view> kPermittedByGroup[] = {
    {"app",
     "bundle_type identifier name register_listener remove_listener shell_version supports_multiple_windows version"},
    {"deep-link", "get_current"},
    {"dialog", "message open save"},
    {"event", "emit emit_to listen unlisten"},
    {"fs",
     "exists mkdir open read read_dir read_file read_text_file read_text_file_lines read_text_file_lines_next write "
     "write_file write_text_file"},
    {"image", "from_bytes from_path new rgba size"},
    {"menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at set_accelerator "
     "set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu set_as_windows_menu_for_nsapp set_checked "
     "set_enabled set_icon set_text text"},
    {"notification",
     "batch cancel check_permissions create_channel delete_channel get_active get_pending is_permission_granted "
     "list_channels notify permission_state register_action_types register_listener remove_active request_permission "
     "show"},
    {"opener", "open_url reveal_item_in_dir"},
    {"os", "arch exe_extension family locale os_type platform version"},
    {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    {"process", "exit restart"},
    {"resources", "close"},
    {"shell", "execute open"},
    {"tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"},
    {"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    {"window",
     "activity_name available_monitors current_monitor cursor_position get_all_windows inner_position inner_size "
     "internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
     "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible monitor_from_point "
     "outer_position outer_size primary_monitor scale_factor scene_identifier theme title"},
};

bool has_access(std::string_view command, std::string_view window_label, CallOrigin origin) {
  if (origin != CallOrigin::local) return false;
  // Names without the prefix pass unexamined, even unknown ones, so "channel|fetch" needs no entry
  // in the table. Finding the command is left to the dispatch.
  if (!is_plugin_command(command)) return true;
  return window_label == kMainWindow.label && permitted_plugin_commands().contains(command);
}

}  // namespace

bool is_plugin_command(std::string_view command) { return command.starts_with(kPluginPrefix); }

const std::set<std::string, std::less<>>& permitted_plugin_commands() {
  // Built once, at the first call, and only read afterwards, so threads can share it without a
  // lock.
  static const auto permitted = [] {
    std::set<std::string, std::less<>> names;
    for (const auto& [group, commands] : kPermittedByGroup) {
      // Group "dialog" with "message open save" yields "plugin:dialog|message",
      // "plugin:dialog|open" and "plugin:dialog|save".
      for (auto command : split(commands, " ")) names.insert(fmt::format("{}{}|{}", kPluginPrefix, group, command));
    }
    return names;
  }();
  return permitted;
}

void check_front_end_call(std::string_view command, std::string_view window_label, CallOrigin origin) {
  if (!has_access(command, window_label, origin)) fail("Command {} not allowed by ACL", command);
}

}  // namespace orvanta
