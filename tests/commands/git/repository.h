// An open project that is a git repository, and git itself to set the scene and check the outcome.
#pragma once

#include <gmock/gmock.h>

#include "base/text.h"
#include "platform/process.h"
#include "support/test_app.h"

namespace orvanta::test {

class Repository : public testing::Test {
 protected:
  Repository() {
    // Git needs a name and an email to commit, and the tests rely on the branch being called main.
    // The file has to exist before git init, which is when defaultBranch takes effect.
    put_file(app.home() / ".gitconfig", "[user]\nname = 李华\nemail = li@example.org\n[init]\ndefaultBranch = main\n");
    git({"init"});
  }

  // Fails the test if git does, and trims the output at both ends, so the leading blank of a first
  // status line is lost.
  static std::string git_in(const Path& folder, std::vector<std::string> args) {
    const ProcessResult result = run_process({.program = "git", .args = std::move(args), .cwd = folder});
    if (!result.success()) fail("git failed: {}{}", result.out, result.err);
    return trimmed(result.out);
  }

  // Stages everything changed in the folder, not just the listed files. The text serves as both
  // content and commit message.
  static void commit_in(const Path& folder, const std::vector<std::string>& files, const std::string& text = "old") {
    for (const std::string& file : files) put_file(folder / file, text);
    git_in(folder, {"add", "-A"});
    git_in(folder, {"commit", "-m", text});
  }

  std::string git(std::vector<std::string> args) { return git_in(root, std::move(args)); }

  Json call(std::string_view command, Args args = {}) {
    // The current root is added to every command; tests that need another dir go through app
    // directly.
    args.emplace_back("dir", root);
    return app.call(command, std::move(args));
  }

  std::string error(std::string_view command, Args args = {}) {
    return error_of([&] { call(command, std::move(args)); });
  }

  TestApp app;
  Path root = app.open_project();
};

}  // namespace orvanta::test
