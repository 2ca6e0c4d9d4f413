/*
 * Connects the command names to their handlers and gives the shell the hooks that create the
 * feature's state and end its watch.
 */
#include "commands/fs/commands.h"

#include "commands/fs/file_commands.h"
#include "commands/fs/file_tree.h"
#include "commands/fs/project_watcher.h"

namespace orvanta::fs {

namespace {

// The names listed are the handler's parameters after the App and state references, in the same
// order: write_file takes path, content, encoding.
void register_commands(CommandTable& table) {
  table.add("set_project_path", set_project_path, {"path"});
  table.add("get_file_tree", get_file_tree, {"dir"});

  table.add("create_file", create_file, {"path", "encoding"});
  table.add("create_directory", create_directory, {"path"});
  table.add("read_file", read_file, {"path"});
  table.add("read_binary_file", read_binary_file, {"path"});
  table.add("write_file", write_file, {"path", "content", "encoding"});
  table.add("write_binary_file", write_binary_file, {"path", "bytes"});
  table.add("rename_path", rename_path, {"oldPath", "newPath"});
  table.add("delete_path", delete_path, {"path"});

  table.add("watch_directory", watch_directory, {"path"}).synchronous();
  table.add("stop_watch", stop_project_watcher).synchronous();
}

}  // namespace

const Feature feature{.manage =
                          [](App& app) {
                            app.manage<WatcherState>();
                            // The handlers receive this state by reference, as they do
                            // WatcherState.
                            app.manage<ProjectState>();
                          },
                      .add_commands = register_commands,
                      .shut_down = [](App& app) { stop_project_watcher(app.state<WatcherState>()); }};

}  // namespace orvanta::fs
