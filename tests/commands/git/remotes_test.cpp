// Exchanges with a bare repository behind git's own HTTP backend, and with GitHub through the real `gh`.
#include "commands/git/repository.h"
#include "support/stand_in_internet.h"

namespace orvanta::test {
namespace {

using testing::HasSubstr;

/// Runs `git http-backend` as a CGI program over the repositories in `folder`.
HttpHandler git_backend(const Path& folder) {
  // The folder is captured by value because the handler is called long after git_backend has
  // returned.
  return [folder](const httplib::Request& request, httplib::Response& response) {
    const auto query = split_once(request.target, "?");
    // GIT_HTTP_EXPORT_ALL serves repositories that lack git's export marker file, and a set
    // REMOTE_USER makes the backend accept pushes, which it refuses to anonymous clients by
    // default.
    const ProcessResult result = run_process({.program = "git",
                                              .args = {"http-backend"},
                                              .env = {{"GIT_PROJECT_ROOT", folder},
                                                      {"GIT_HTTP_EXPORT_ALL", "1"},
                                                      {"REMOTE_USER", "li"},
                                                      {"REQUEST_METHOD", request.method},
                                                      {"PATH_INFO", request.path},
                                                      {"QUERY_STRING", std::string(query ? query->second : "")},
                                                      {"CONTENT_TYPE", request.get_header_value("Content-Type")}}},
                                             {.input = request.body});
    // A CGI program prints its headers, an empty line and then the body. Without that empty line
    // value() throws.
    const auto [head, body] = split_once(result.out, "\r\n\r\n").value();
    for (std::string_view line : split_lines(head)) {
      const auto type = strip_prefix(line, "Content-Type: ");
      if (type) response.set_content(std::string(body), std::string(*type));
    }
  };
}

// Adds a bare repository to the project's one and serves it over HTTP. The server's root is the
// app's home, so /paper.git in the address leads to the folder in bare. Members are initialised in
// the order written, and url needs the server to exist already.
class Remote : public Repository {
 protected:
  Remote() { git_in(app.home(), {"init", "--bare", bare}); }

  // The blanks around the name are deliberate: the command has to trim them, or the later steps
  // would find no remote called origin.
  void add_origin(const std::string& address) { call("git_add_remote", {{"name", " origin "}, {"url", address}}); }

  Path bare = app.home() / "paper.git";
  LocalServer server{git_backend(app.home())};
  std::string url = server.url("/paper.git");
};

TEST_F(Remote, PushCloneDivergeAndPull) {
  // With no remote configured yet, a fetch must pass quietly, whereas push and pull below report
  // what is missing.
  call("git_fetch");
  EXPECT_EQ(error("git_push"), "No commits to push");
  commit_in(root, {"论文.tex"});
  EXPECT_EQ(error("git_pull"), "No remote named 'origin'. Add or publish a remote first.");
  add_origin(" " + url + " ");
  call("git_push");
  EXPECT_EQ(git_in(bare, {"show", "main:论文.tex"}), "old");

  const Path clone = app.call("git_clone", {{"url", url}, {"directory", app.home() / "副本"}}).text();
  commit_in(clone, {"theirs.tex"});
  git_in(clone, {"push"});
  // Two commits here against one pushed from the clone make the branches diverge, which gives
  // ahead 2 and behind 1 below. The fetch is needed first, since status can count only the remote
  // commits already known locally.
  commit_in(root, {"one.tex"});
  commit_in(root, {"two.tex"});
  call("git_fetch");
  EXPECT_EQ(call("git_status"), Json::object({{"branch", "main"},
                                              {"remote", url},
                                              {"ahead", 2},
                                              {"behind", 1},
                                              {"hasUpstream", true},
                                              {"hasCommits", true},
                                              {"changes", Json::array()},
                                              {"isRepo", true}}));
  EXPECT_THAT(error("git_push"), HasSubstr("rejected"));
  // The user's own pull.ff setting must be honoured: diverged branches cannot be fast-forwarded,
  // so the pull has to fail. Once the setting is removed, the same pull must succeed, and the push
  // after it leaves both sides at the same commit.
  git({"config", "pull.ff", "only"});
  EXPECT_THAT(error("git_pull"), HasSubstr("fast-forward"));
  git({"config", "--unset", "pull.ff"});
  call("git_pull");
  call("git_push");
  EXPECT_EQ(git_in(bare, {"rev-parse", "main"}), git({"rev-parse", "HEAD"}));

  // Changing root redirects call, git and error to the new project. This one has no commits, so
  // the pull must both fetch the files and set the upstream branch.
  root = app.open_project("empty");
  git({"init"});
  add_origin(url);
  call("git_pull");
  EXPECT_EQ(read_text(root / "theirs.tex"), "old");
  EXPECT_EQ(git({"rev-parse", "--abbrev-ref", "@{u}"}), "origin/main");
  git({"checkout", "--detach"});
  EXPECT_EQ(error("git_pull"), "Cannot pull from detached HEAD");
  EXPECT_EQ(error("git_push"), "Cannot push from detached HEAD");
}

TEST_F(Remote, PasswordPromptFailsInsteadOfWaiting) {
  // With both helper variables unset, git cannot get a user name from a helper program named
  // there, and would otherwise ask on the terminal and block.
  const ScopedEnv no_git_helper("GIT_ASKPASS", std::nullopt), no_ssh_helper("SSH_ASKPASS", std::nullopt);
  const LocalServer locked([](auto&, auto& response) { response.status = 401; });
  add_origin(locked.url("/paper.git"));
  EXPECT_THAT(error("git_fetch"), HasSubstr("could not read Username"));
}

TEST_F(Remote, NothingTypedOrInheritedBecomesAnOption) {
  const std::pair<const char*, const char*> refused[] = {
      {"", "cannot be empty"},
      {"ext::sh -c id", "whitespace"},
      {"--upload-pack=id", "cannot start with '-'"},
      {"ext::id", "helper syntax"},
      {"FILE:///tmp/a", "remote protocol"},
      {"ssh://-oProxyCommand=id/a", "flag-like host"},
      {"ssh://%2Do@host/a", "username cannot start"},
      {"https://host:port/a", "URL format"},
      {"/tmp/a", "are permitted"},
      {"git@-host:a", "are permitted"},
      {"git@host:-a", "are permitted"},
  };
  for (const auto& [address, reason] : refused) {
    EXPECT_THAT(error("git_add_remote", {{"name", "a"}, {"url", address}}), HasSubstr(reason)) << address;
    EXPECT_THAT(error("git_clone", {{"url", address}, {"directory", root / "a"}}), HasSubstr(reason)) << address;
  }
  // The counter yields r1, r2 and r3, because git refuses to add a second remote under an existing
  // name.
  int count = 0;
  for (auto address : {"HTTPS://host/a.git", "ssh://git@host:22/a.git", "git@host:org/a.git"}) {
    call("git_add_remote", {{"name", fmt::format("r{}", ++count)}, {"url", address}});
  }
  EXPECT_EQ(error("git_add_remote", {{"name", " -f"}, {"url", url}}), "Invalid remote name");
  EXPECT_THAT(error("git_add_remote", {{"name", "a b"}, {"url", url}}), HasSubstr("disallowed characters"));
  // One target is relative, one lies outside the home folder, and one is inside it but in a
  // protected folder.
  for (const Path& target : {Path("relative"), Path("/opt/clone"), app.home() / ".ssh/clone"}) {
    EXPECT_THAT(error("git_clone", {{"url", url}, {"directory", target}}), HasSubstr("Access denied")) << target;
  }

  add_origin(url);
  // HEAD is written by hand because git itself will not create a branch whose name starts with a
  // dash. The pull reads this name and must refuse it before it can reach git as an option.
  put_file(root / ".git/HEAD", "ref: refs/heads/--upload-pack=id\n");
  EXPECT_THAT(error("git_pull"), HasSubstr("Invalid branch name"));
}

TEST_F(Remote, InstalledGhSignsInAndPublishes) {
  StandInInternet internet;
  // Both the sign-in query and the creation request arrive here, so the body decides the answer:
  // one containing createRepository gets the new repository, any other gets the signed-in user.
  internet.serve("api.github.com", [](const httplib::Request& request, httplib::Response& response) {
    response.set_header("X-Oauth-Scopes", "repo, read:org");
    response.set_content(contains(request.body, "createRepository")
                             ? R"({"data":{"createRepository":{"repository":{"name":"paper","owner":{"login":"lihua"},)"
                               R"("url":"https://github.com/lihua/paper"}}}})"
                             : R"({"data":{"viewer":{"login":"lihua"}}})",
                         "application/json");
  });
  // A token inherited from the developer's environment would make the first check report a
  // signed-in user.
  const ScopedEnv no_token("GH_TOKEN", std::nullopt), no_other_token("GITHUB_TOKEN", std::nullopt);
  EXPECT_EQ(app.call("gh_check"), R"({"installed":true,"authenticated":false,"username":""})"_json);
  const ScopedEnv token("GH_TOKEN", "token");
  EXPECT_EQ(app.call("gh_check"), R"({"installed":true,"authenticated":true,"username":"lihua"})"_json);

  for (const std::string& name : {std::string("--help"), std::string("a b"), std::string(101, 'a')}) {
    EXPECT_THAT(error("gh_create_repo", {{"name", name}, {"private", true}}), HasSubstr("Invalid repository name"));
  }
  // Git swaps the GitHub address for the local server's, so publishing pushes into bare, where the
  // last check finds the commit.
  git({"config", fmt::format("url.{}.insteadOf", url), "https://github.com/lihua/paper.git"});
  commit_in(root, {"main.tex"});
  // A description that looks like an option must arrive as plain text. The request body therefore
  // has to contain both PRIVATE and the literal --public.
  EXPECT_EQ(call("gh_create_repo", {{"name", " paper "}, {"private", true}, {"description", "--public"}}),
            R"({"url":"https://github.com/lihua/paper","name":"paper"})"_json);
  EXPECT_THAT(internet.requests().back().body, testing::AllOf(HasSubstr("PRIVATE"), HasSubstr("--public")));
  EXPECT_EQ(git_in(bare, {"show", "main:main.tex"}), "old");
}

TEST_F(Repository, NewerOrMissingGh) {
  const Path bin = app.home() / "bin";
  // PATH names only this folder, which is still empty of programs, so an installed gh cannot be
  // found. Error 2 below is the system's "no such file".
  const ScopedEnv path("PATH", bin);
  EXPECT_EQ(app.call("gh_check"), R"({"installed":false,"authenticated":false,"username":""})"_json);
  EXPECT_THAT(app.error("gh_auth_login"), HasSubstr("os error 2"));

  // This gh prints a login line only if its fifth argument is --active, so the user name is found
  // only when the command passes that option.
  put_script(bin / "gh", R"([ "$5" != --active ] || echo '  Logged in to github.com account lihua (keyring)')");
  EXPECT_EQ(app.call("gh_check")["username"].text(), "lihua");
  const Path log = put_file(app.home() / "log");
  put_script(bin / "x-terminal-emulator", fmt::format("echo \"$*\" > {}", log));
  EXPECT_EQ(app.call("gh_auth_login").text(), "Authentication started");
  // The command can return before the terminal script has written its log, hence the polling.
  EXPECT_TRUE(eventually([&] { return read_text(log).starts_with("-e gh auth login --web"); }));
}

}  // namespace
}  // namespace orvanta::test
