// Path arithmetic for the page. It works on the text alone and grants no access.
#include "base/files.h"
#include "base/text.h"
#include "platform/folders.h"
#include "shell/plugins/groups.h"

namespace orvanta::plugins {
namespace {

enum class KnownFolder { home, app_data, app_config, documents, desktop, downloads };
ORVANTA_ENUM(KnownFolder, home, (app_data, "appData"), (app_config, "appConfig"), documents, desktop, downloads)

Path normalize(const Path& path) {
  const Path normal = tidy_path(path.lexically_normal());
  // Only an empty path comes out empty, and "." names the same place in a form that can be used.
  return normal.empty() ? "." : normal;
}

Path join_paths(std::vector<std::string> paths) {
  // An empty piece would add a separator of its own: "" and "a" would join to "/a", turning a
  // relative path into an absolute one. With the empties gone, "a", "" and "../b" join to "a/../b"
  // and come out as "b".
  std::erase(paths, "");
  return normalize(join(paths, "/"));
}

/// Unlike joining, an absolute piece starts over, and the result is absolute.
Path resolve(const std::vector<Path>& paths) {
  // Starts from the working directory of the process. With "a", "/b" and "c", the absolute "/b"
  // replaces all before it and the result is "/b/c".
  Path resolved = canonical_path(".");
  for (const Path& path : paths) resolved /= path;
  return normalize(resolved);
}

std::string basename(const Path& path, const std::optional<std::string>& ending) {
  const std::string name = tidy_path(path).filename();
  if (name.empty()) fail("path does not have a basename");
  // An ending that does not match leaves the name whole: "a/report.txt" gives "report" with ".txt"
  // but "report.txt" with ".md".
  return std::string(strip_suffix(name, ending.value_or("")).value_or(name));
}

Path dirname(const Path& path) {
  // Refuses the empty path and a bare root such as "/". A lone "file.txt" passes and gives an
  // empty parent.
  if (!path.has_relative_path()) fail("path does not have a parent");
  return tidy_path(path).parent_path();
}

std::string extname(const Path& path) {
  if (!path.has_extension()) fail("path does not have an extension");
  // Drops the dot, so "a.tar.gz" gives "gz". A name like ".profile" counts as having no extension
  // and was refused above.
  return path.extension().native().substr(1);
}

bool is_absolute(const Path& path) { return path.is_absolute(); }

std::optional<Path> locate(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::home:
      return home_dir();
    case KnownFolder::app_data:
      return app_data_dir();
    case KnownFolder::app_config:
      return app_config_dir();
    case KnownFolder::documents:
      return user_folder(UserFolder::documents);
    case KnownFolder::desktop:
      return user_folder(UserFolder::desktop);
    case KnownFolder::downloads:
      return user_folder(UserFolder::downloads);
  }
  return std::nullopt;
}

Path resolve_directory(KnownFolder directory, const std::optional<std::string>& path) {
  const auto folder = locate(directory);
  if (!folder) fail("unknown path");
  // Joined as text, so a leading slash does not start over as it does in `resolve`: "/home/u" with
  // "/x" gives "/home/u/x". Without a path the result is the folder itself.
  return join_paths({*folder, path.value_or("")});
}

}  // namespace

// The keys match the parameters by position, not by name: "ext" fills `ending` in `basename`.
void register_paths(CommandTable& table) {
  table.add("plugin:path|normalize", normalize, {"path"});
  table.add("plugin:path|join", join_paths, {"paths"});
  table.add("plugin:path|resolve", resolve, {"paths"});
  table.add("plugin:path|basename", basename, {"path", "ext"});
  table.add("plugin:path|dirname", dirname, {"path"});
  table.add("plugin:path|extname", extname, {"path"});
  table.add("plugin:path|is_absolute", is_absolute, {"path"});
  table.add("plugin:path|resolve_directory", resolve_directory, {"directory", "path"});
}

}  // namespace orvanta::plugins
