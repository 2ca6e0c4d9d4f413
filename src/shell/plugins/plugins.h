// The plug-in commands, named "plugin:group|command": services of the window rather than of a feature. They are bound
// like any other command; what they need from the layers above comes in the three state objects here.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "base/record.h"

namespace orvanta {
class CommandTable;
}

namespace orvanta::plugins {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};
ORVANTA_RECORD(FileFilter, camel_case, name, extensions)

struct FileDialog {
  std::optional<std::string> title;
  /// A folder to start in, a file name to suggest, or both.
  std::optional<Path> default_path;
  std::vector<FileFilter> filters;
  bool directory = false;
  bool multiple = false;
  bool save = false;
};
ORVANTA_RECORD(FileDialog, camel_case | or_default, title, default_path, filters, directory, multiple)

enum class MessageKind { info, warning, error };
ORVANTA_ENUM(MessageKind, info, warning, error)

enum class MessageButtons { ok, ok_cancel, yes_no };
ORVANTA_ENUM(MessageButtons, (ok, "Ok"), (ok_cancel, "OkCancel"), (yes_no, "YesNo"))

struct MessageDialog {
  std::string title;
  std::string message;
  MessageKind kind;
  MessageButtons buttons;
};

/// What only a window can do. It fills this in before the page loads; the functions are called on worker threads.
struct Desktop {
  /// Waits for the user; empty when they cancel.
  std::function<std::vector<Path>(const FileDialog&)> choose_files;
  /// Waits for the user; true for "Ok" or "Yes".
  std::function<bool(const MessageDialog&)> show_message;
  std::function<void(const std::string& title, const std::string& body)> notify;
  /// Selects the item in the file manager; false when there is none to ask.
  std::function<bool(const Path&)> reveal;
  std::function<void(int status)> exit;
  std::function<void()> restart;
  std::vector<std::string> launch_arguments;
};

/// The rules of the file layer, which lies above the shell.
struct Workspace {
  std::function<void(const Path&, std::string_view bytes)> write_file;
  /// Throws unless the path is a folder of the open project.
  std::function<Path(const Path&)> project_folder;
};

/// The events that the page has asked for. No others are sent to it.
class PageListeners {
 public:
  uint32_t add(std::string event);
  void remove(uint32_t id) { listeners_.lock()->events.erase(id); }
  void clear() { listeners_.lock()->events.clear(); }
  bool listens_to(std::string_view event) const;

 private:
  struct Listeners {
    std::map<uint32_t, std::string> events;
    uint32_t last_id = 0;
  };

  Guarded<Listeners> listeners_;
};

void register_commands(CommandTable& table);

}  // namespace orvanta::plugins
