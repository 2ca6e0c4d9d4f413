/*
 * Shows a native dialog on the window's thread while the calling thread blocks for the answer.
 * `ask_user` keeps the dialog object on its own stack, has it shown, and waits on a future that
 * the response handler fulfils. Calling this from the window's thread would block the very loop
 * that has to deliver the response.
 */
#include "window/dialogs.h"

#include <future>

#include "base/files.h"
#include "base/text.h"
#include "window/toolkit.h"

namespace orvanta::window {
namespace {

/// GTK's patterns heed letter case, and scanners like to write ".PDF".
std::string pattern_for(std::string_view extension) {
  // The general form would give "*.*", which leaves out names without a dot.
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    // "mp3" becomes "*.[mM][pP]3": letters match in both cases, and other characters stand for
    // themselves.
    pattern += is_ascii_alpha(c) ? fmt::format("[{}{}]", ascii_lower(c), ascii_upper(c)) : std::string(1, c);
  }
  return pattern;
}

void add_filter(GtkFileChooser* chooser, const plugins::FileFilter& wanted) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, wanted.name.c_str());
  for (const auto& extension : wanted.extensions) gtk_file_filter_add_pattern(filter, pattern_for(extension).c_str());
  // The chooser takes over the filter's floating reference, so nothing is released here.
  gtk_file_chooser_add_filter(chooser, filter);
}

// "/home/a.pdf" opens /home and, when saving, suggests "a.pdf". An existing folder is opened
// without a suggested name, and a relative path supplies only the name.
void start_at(GtkFileChooser* chooser, const Path& path, bool saving) {
  const bool is_folder = path.is_absolute() && is_dir(path);
  if (path.is_absolute()) gtk_file_chooser_set_current_folder(chooser, (is_folder ? path : path.parent_path()).c_str());
  if (saving && !is_folder) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

class FileChooser {
 public:
  std::promise<std::vector<Path>> chosen;

  void show(GtkWindow* parent, const plugins::FileDialog& request) {
    // Saving outranks choosing a folder when a request sets both.
    const auto action = request.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                        : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string verb = request.save ? "保存" : "打开";
    dialog_ = gtk_file_chooser_native_new(request.title.value_or(verb).c_str(), parent, action, verb.c_str(), "取消");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, true);
    for (const auto& filter : request.filters) add_filter(chooser, filter);
    // In its list of recent files, where it would start, GTK does not accept a folder's typed path.
    if (request.directory) gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
    // Comes after the home folder, so that an absolute default path overrides it.
    if (request.default_path) start_at(chooser, *request.default_path, request.save);
    connect<&FileChooser::on_response>(dialog_, "response", this);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_), true);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_));
  }

 private:
  void on_response(int response) {
    std::vector<Path> paths;
    GSList* names =
        response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog_)) : nullptr;
    for (GSList* name = names; name; name = name->next) paths.emplace_back(static_cast<const char*>(name->data));
    g_slist_free_full(names, g_free);
    // The names had to be fetched first, since this gives up the reference that `show` obtained.
    g_object_unref(dialog_);
    // The waiting thread destroys this object as soon as it wakes.
    std::exchange(chosen, {}).set_value(std::move(paths));
  }

  // Owned from `show` until the response releases it.
  GtkFileChooserNative* dialog_ = nullptr;
};

class MessageBox {
 public:
  std::promise<bool> chosen;

  void show(GtkWindow* parent, const plugins::MessageDialog& request) {
    using enum plugins::MessageButtons;
    const auto type = request.kind == plugins::MessageKind::info      ? GTK_MESSAGE_INFO
                      : request.kind == plugins::MessageKind::warning ? GTK_MESSAGE_WARNING
                                                                      : GTK_MESSAGE_ERROR;
    // The message is passed as an argument to "%s", so a percent sign in it is not taken for a
    // format.
    dialog_ = GTK_DIALOG(
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", request.message.c_str()));
    gtk_window_set_title(GTK_WINDOW(dialog_), request.title.c_str());
    // A message with only an OK button gets no refusing one, though closing its window still
    // answers false.
    if (request.buttons != ok)
      gtk_dialog_add_button(dialog_, request.buttons == yes_no ? "否" : "取消", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(dialog_, request.buttons == yes_no ? "是" : "确定", GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(dialog_, GTK_RESPONSE_ACCEPT);
    connect<&MessageBox::on_response>(dialog_, "response", this);
    gtk_widget_show(GTK_WIDGET(dialog_));
  }

 private:
  void on_response(int response) {
    gtk_widget_destroy(GTK_WIDGET(dialog_));
    // The promise moves into a temporary first, because setting the value wakes the thread whose
    // stack holds this object. Nothing may touch a member after that, so the widget is destroyed
    // beforehand. Any response other than acceptance, including a closed window, counts as false.
    std::exchange(chosen, {}).set_value(response == GTK_RESPONSE_ACCEPT);
  }

  GtkDialog* dialog_ = nullptr;
};

// `Dialog` needs a `chosen` promise and a `show` method, and the promise's type becomes the
// result.
template <class Dialog>
auto ask_user(GtkWindow* parent, const auto& request) {
  Dialog dialog;
  // Taken before the dialog is shown, because the response swaps a fresh promise into `chosen`,
  // and a future of that one would never be fulfilled.
  auto answer = dialog.chosen.get_future();
  on_window_thread([&] { dialog.show(parent, request); });
  // Waiting here also keeps `dialog` and `request` alive for the handlers on the window's thread.
  return answer.get();
}

}  // namespace

std::vector<Path> choose_files(GtkWindow* parent, const plugins::FileDialog& request) {
  return ask_user<FileChooser>(parent, request);
}

bool show_message(GtkWindow* parent, const plugins::MessageDialog& request) {
  return ask_user<MessageBox>(parent, request);
}

}  // namespace orvanta::window
