/*
 * Runs path rules over tables that pair an input with the expected result or error message.
 * External paths are judged against allowed roots and a scope, project ids are turned into folder
 * names, and template paths come back tidied or as nullopt.
 */
#include <gtest/gtest.h>

#include "commands/fs/external_path.h"
#include "commands/fs/workspace.h"
#include "platform/folders.h"
#include "support/checks.h"
#include "support/profile.h"

namespace orvanta::test {
namespace {

TEST(ExternalPath, NeedsARootOrTheUsersChoiceAndIsNeverProtected) {
  const TempProfile profile;
  const Path& home = profile.home();
  const TempDir elsewhere;
  const Path chosen = put_file(elsewhere.path() / "chosen/a.pdf").parent_path();
  const Path secret = put_file(elsewhere.path() / "secret");
  // The link lies inside the permitted folder but leads to the file beside it, so only a check of
  // the resolved target can refuse it.
  std::filesystem::create_symlink(secret, chosen / "link");
  PathScope scope;
  scope.allow_directory(chosen);
  // Permitting /etc shows that the ban on protected folders outweighs the scope; /etc/passwd must
  // still be refused below.
  scope.allow_directory("/etc");
  const auto authorize = [&](const Path& path) { return fs::authorize_external_path(path, {"/no/such", home}, scope); };

  for (const Path& path : {home / "new/clone", chosen / "a.pdf", app_data_dir() / "library/pdfs/a.pdf"}) {
    EXPECT_EQ(authorize(path), path);
  }
  const std::pair<Path, const char*> refused[] = {
      {" ", "Invalid path: empty or contains NUL"},
      {"a.pdf", "Access denied: path must be absolute"},
      {home / "a/../b", "Access denied: path traversal '..' is not allowed"},
      {secret, "Access denied: path is outside authorized directories"},
      {chosen / "link", "Access denied: symlink target is outside permitted scope"},
      {home / ".SSH/id", "Access denied: sensitive system or credential directory"},
      {"/etc/passwd", "Access denied: sensitive system or credential directory"},
      {app_config_dir() / "any.json", "Access denied: path is inside restricted config directory"},
      {app_data_dir() / "library/nerith_library.sqlite3", "Access denied: path is inside restricted config directory"},
  };
  for (const auto& [path, message] : refused) EXPECT_EQ(error_of([&, &path = path] { authorize(path); }), message);
}

TEST(Workspace, AProjectIdCannotLeaveTheWorkspacesFolder) {
  const TempProfile profile;
  // Each unwanted character gives one underscore: the colon and the blank after it give two, and
  // 论文 gives two although it takes six bytes in UTF-8. Long names are cut, here from 60 characters
  // to 48.
  const std::pair<std::string, std::string> cases[] = {{"  My Paper: notes ", "My_Paper__notes"},
                                                       {"../x", "___x"},
                                                       {"论文", "__"},
                                                       {" ", "default"},
                                                       {std::string(60, 'a'), std::string(48, 'a')}};
  for (const auto& [id, folder] : cases) {
    EXPECT_EQ(fs::resolve_project_workspace_dir(id, "  "), app_data_dir() / "workspaces" / folder);
  }
  EXPECT_EQ(fs::resolve_project_workspace_dir("id", " /papers/a "), "/papers/a");
}

TEST(Workspace, TemplatePathsMustBePortable) {
  EXPECT_EQ(fs::validate_template_relative_path("图/COM10.tex/"), "图/COM10.tex");
  // Several of these are legal names on Linux but not on Windows: a final dot or blank, a
  // backslash, a colon, and device names such as nul even with an extension. COM10 passes above
  // because the reserved COM names have a single digit.
  for (const char* path : {"", "/a", "a//b", "a/../b", "a./b", "a ", "a\\b", "C:a", "a\u0085", "b/nul.txt", "lpt²"}) {
    EXPECT_EQ(fs::validate_template_relative_path(path), std::nullopt) << path;
  }
}

}  // namespace
}  // namespace orvanta::test
