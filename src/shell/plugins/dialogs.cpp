// Native dialogs. What the user chooses in one is theirs to open to the page, so it joins both scopes.
#include "base/deployment.h"
#include "shell/plugins/groups.h"
#include "shell/plugins/plugins.h"

namespace orvanta::plugins {
namespace {

// Blocks until the user has chosen, then opens each choice in both scopes before the page learns
// the paths, so that its next call can already use them. The page gets null on cancel, an array
// when `multiple` was asked, even for one choice, and otherwise a single path.
Json choose(App& app, const Desktop& desktop, const FileDialog& dialog) {
  const std::vector<Path> chosen = desktop.choose_files(dialog);
  for (const Path& path : chosen) {
    for (PathScope* scope : {&app.fs_scope(), &app.asset_scope()}) {
      dialog.directory ? scope->allow_directory(path) : scope->allow_file(path);
    }
  }
  if (chosen.empty()) return nullptr;
  return dialog.multiple ? Json(chosen) : Json(chosen.front());
}

Json open(App& app, Desktop& desktop, const FileDialog& options) { return choose(app, desktop, options); }

// The options are rebuilt rather than passed on, which drops the page's `directory` and
// `multiple`: the reply is one path or null, and the scopes get a file. `save` is not among the
// record's fields, so it is set only here.
Json save(App& app, Desktop& desktop, const FileDialog& options) {
  return choose(
      app, desktop,
      {.title = options.title, .default_path = options.default_path, .filters = options.filters, .save = true});
}

/// Gives the name of the button that was pressed.
std::string message(Desktop& desktop, const std::string& text, const std::optional<std::string>& title,
                    std::optional<MessageKind> kind, std::optional<MessageButtons> buttons) {
  const MessageDialog dialog{.title = title.value_or(std::string(deployment::kProductName)),
                             .message = text,
                             .kind = kind.value_or(MessageKind::info),
                             .buttons = buttons.value_or(MessageButtons::ok)};
  const bool accepted = desktop.show_message(dialog);
  if (dialog.buttons == MessageButtons::yes_no) return accepted ? "Yes" : "No";
  // With a lone "Ok" button, closing the dialog counts as "Ok" too; only `ok_cancel` can give
  // "Cancel".
  return accepted || dialog.buttons == MessageButtons::ok ? "Ok" : "Cancel";
}

}  // namespace

void register_dialogs(CommandTable& table) {
  table.add("plugin:dialog|open", open, {"options"});
  table.add("plugin:dialog|save", save, {"options"});
  table.add("plugin:dialog|message", message, {"message", "title", "kind", "buttons"});
}

}  // namespace orvanta::plugins
