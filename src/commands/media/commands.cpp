/*
 * Ties the names of the media commands to their handlers, for settings, the image test and the
 * model listing, and hands the registering function to the shell through `feature`.
 */
#include "commands/media/commands.h"

#include "commands/media/models.h"
#include "commands/media/settings_commands.h"
#include "shell/command_table.h"

namespace orvanta::media {
namespace {

void register_commands(CommandTable& table) {
  table.add("nerith_media_get_settings", nerith_media_get_settings);
  table.add("nerith_media_save_settings", nerith_media_save_settings, {"input"});
  table.add("nerith_media_test_image", nerith_media_test_image, {"input"});
  table.add("nerith_media_list_models", nerith_media_list_models, {"input"});
}

}  // namespace

const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::media
