#include <gmock/gmock.h>

#include "base/crypto.h"
#include "commands/latex/install/release.h"
#include "commands/latex/state.h"
#include "commands/latex/toolchain.h"
#include "support/papers.h"
#include "support/stand_in_internet.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;

constexpr std::string_view kAssetHost = "release-assets.githubusercontent.com";

// The packed script answers `--version` with a version line and otherwise writes `main.pdf`, so
// the same file serves the check after the install and a real compile request.
std::string tectonic_archive() {
  const TempDir folder;
  put_script(folder.path() / "tectonic", R"([ "$1" = --version ] && echo Tectonic 0.15.0 || echo pdf >main.pdf)");
  return output_of("tar", {"-cz", "tectonic"}, folder.path());
}

class Install : public Test {
 protected:
  // The handlers here and below capture their text by copy, because they run when a request
  // arrives, long after the call has returned.
  void serve(std::string_view host, const std::string& body) {
    internet.serve(std::string(host),
                   [body](const auto&, auto& response) { response.set_content(body, "text/plain"); });
  }

  void redirect_release_to(const std::string& url) {
    internet.serve("github.com", [url](const auto&, auto& response) { response.set_redirect(url); });
  }

  Json install(std::string_view id) { return app.call("latex_install", {{"distributionId", id}}); }

  // Collects one field of the progress events in order and folds neighbouring repeats, so many
  // `downloading` events count as one. A value that came back after another would be listed again,
  // so the order of the stages is tested too.
  Texts progress(const char* field) {
    Texts values;
    for (const Json& event : app.events().named("latex-install-progress")) values.push_back(event[field].text());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  }

  // Declared before `app`, so it is there before the application is built and is destroyed after
  // it.
  StandInInternet internet;
  TestApp app;
  // Refers into `app` and must therefore stay below it.
  latex::LaTeXCompilationState& state = app.app().state<latex::LaTeXCompilationState>();
};

TEST_F(Install, DetectionPrefersPathAndThenTheFixedPlaces) {
  // Loses to the real pdflatex, which is on `PATH`.
  put_script(app.home() / "bin/pdflatex", "echo shadowed");
  put_script(app.home() / "bin/tectonic", "echo later place");
  // Found ahead of the script in `bin`. Its version call fails, which leaves `version` null but
  // still counts the engine as available.
  const Path built = put_script(app.home() / ".cargo/bin/tectonic", "echo broken; exit 1");
  const Json engines = app.call("latex_detect_compilers");
  EXPECT_THAT(engines["pdflatex"]["version"].text(), StartsWith("pdfTeX "));
  EXPECT_EQ(engines["tectonic"],
            Json::object({{"name", "tectonic"}, {"path", built}, {"available", true}, {"version", nullptr}}));
  // A TeX installation has a program of this name as well, but it is not among the supported
  // engines.
  EXPECT_FALSE(latex::scan_latex_toolchain("latex").available);

  const ScopedEnv path("PATH", "/opt/tex/bin-old");
  EXPECT_EQ(app.call("latex_detect_compilers")["xelatex"],
            R"({"name":"xelatex","path":null,"available":false,"version":null})"_json);
  // `/opt/tex/bin-old` begins with the same characters as the tool's folder, so the folder must be
  // compared with whole `PATH` entries before it is left out as already present.
  EXPECT_EQ(latex::path_with_tool_dir("/opt/tex/bin/latexmk"), "/opt/tex/bin:/opt/tex/bin-old");
}

TEST_F(Install, TectonicCompilesRightAfterItsDownload) {
  // Built once and kept, because the digest and the served body must be the same bytes: tar stores
  // the file's time, so a second archive could differ.
  const std::string archive = tectonic_archive();
  state.digests.tectonic_archive = sha256_hex(archive);
  redirect_release_to(fmt::format("https://{}/asset", kAssetHost));
  serve(kAssetHost, archive);
  put_file(app.open_project() / "main.tex");
  const ScopedEnv no_programs("PATH", "/nonexistent");
  const Args compile{{"directory", "."}, {"compiler", "tectonic"}, {"mainFile", "main.tex"}, {"args", Texts{}}};
  // Shows that no tectonic was found before, so the success at the end is due to the download,
  // within the same run of the application.
  EXPECT_EQ(app.error("latex_compile", compile), "LaTeX compiler 'tectonic' is not installed or not detected");

  EXPECT_EQ(
      install("tectonic"),
      R"x({"success":true,"message":"Tectonic installed successfully (Tectonic 0.15.0).","needs_restart":false})x"_json);
  EXPECT_EQ(progress("stage"), (Texts{"starting", "downloading", "installing", "complete"}));
  // The archive is far smaller than a tenth of a megabyte, so both figures round to 0.0.
  EXPECT_THAT(progress("message"), Contains("Downloading Tectonic (0.0 / 0.0 MB)..."));
  EXPECT_EQ(app.call("latex_compile", compile)["success"], true);
}

TEST_F(Install, ABadTectonicDownloadLeavesTheInstalledOneAlone) {
  // Stands for an earlier installation. It is read back at the end and must have survived each of
  // the failures between.
  const Path installed = put_file(latex::application_tool_dir() / "tectonic", "earlier");
  const auto failure = [&] { return app.error("latex_install_tectonic"); };
  const std::string prefix = "Failed to download Tectonic archive: ";

  // No host serves anything yet.
  EXPECT_EQ(failure(), prefix + "HTTP 404");
  // One target has a foreign host, the other an allowed host without HTTPS. Both are refused with
  // the same message.
  for (const char* target : {"https://evil.example/a", "http://github.com/a"}) {
    redirect_release_to(target);
    EXPECT_EQ(failure(), prefix + "Redirect target is outside allowed HTTPS release hosts");
  }
  // The address redirects to the same handler again, so only a limit on the number of hops ends
  // the download.
  redirect_release_to("https://github.com/again");
  EXPECT_EQ(failure(), prefix + "Too many redirects while downloading Tectonic");
  internet.serve("github.com", [](const auto&, auto& response) {
    // The declared length is 150 MiB plus one byte (157,286,400 + 1). The body trickles out byte
    // by byte, so the test would drag if it had to be read up to the limit.
    response.set_content_provider(157'286'401, "text/plain",
                                  [](size_t, size_t, auto& sink) { return sink.write("x", 1); });
  });
  EXPECT_EQ(failure(), "Tectonic archive exceeds maximum allowed download size");
  // A well-formed archive, but the expected digest has not been set to match it.
  serve("github.com", tectonic_archive());
  EXPECT_EQ(failure(), "Downloaded Tectonic archive does not match its expected SHA-256");
  serve("github.com", "no archive");
  // Now the digest matches and the content is no archive, which brings the failure to the
  // unpacking step.
  state.digests.tectonic_archive = sha256_hex("no archive");
  EXPECT_THAT(install("tectonic")["message"].text(), StartsWith("Invalid Tectonic archive: "));

  // The target of a redirect is checked before it is contacted, not after.
  EXPECT_THAT(internet.requests("evil.example"), IsEmpty());
  EXPECT_EQ(read_text(installed), "earlier");
}

TEST_F(Install, TheTinyTexScriptRunsOnlyWithItsDigestAndInAPrivateFolder) {
  // Prints the permissions of its working folder, records that folder's path in `ran-in`, then
  // prints an empty line and GBK bytes followed by two blanks.
  const std::string script = R"(stat -c %a .; pwd >~/ran-in; printf '\r\n\326\320  \n')";
  serve("yihui.org", script);
  // No digest has been set yet, so the user is sent to a manual install and nothing is even
  // requested.
  EXPECT_THAT(install("tinytex")["message"].text(),
              StartsWith("Please download and install this distribution manually"));
  EXPECT_THAT(internet.requests(), IsEmpty());
  state.digests.tinytex_installer = sha256_hex("another script");
  EXPECT_THAT(install("tinytex")["message"].text(), StartsWith("Failed to download TinyTeX installer."));
  // With the wrong digest the script was fetched but not run.
  EXPECT_FALSE(path_exists(app.home() / "ran-in"));

  app.events().clear();
  state.digests.tinytex_installer = sha256_hex(script);
  EXPECT_EQ(install("tinytex")["message"], "TinyTeX installed successfully and compiler detection is ready.");
  // The script's own output is passed on as progress: `700` means a folder for its owner alone,
  // the empty line is left out, and the blanks after 中 are kept.
  EXPECT_EQ(progress("message"), (Texts{"Preparing installation...", "Downloading TinyTeX installer...",
                                        "Installing TinyTeX... This may take a few minutes.", "700", "中  ",
                                        "TinyTeX installed successfully!"}));
  // The working folder is removed after the install.
  EXPECT_FALSE(path_exists(trimmed(read_text(app.home() / "ran-in"))));
}

TEST_F(Install, TellsHowATinyTexInstallEnded) {
  const auto offer = [&](const std::string& script) {
    serve("yihui.org", script);
    state.digests.tinytex_installer = sha256_hex(script);
  };
  const ScopedEnv no_programs("PATH", "/nonexistent");
  offer("exit 1");
  EXPECT_EQ(install("tinytex")["success"], false);
  // The script succeeds, but no engine can be found afterwards, so the result asks for a restart
  // and does not claim that detection is ready.
  offer("exit 0");
  EXPECT_EQ(install("tinytex")["needs_restart"], true);
  // Needs the full path, since `PATH` leads nowhere in this test.
  offer("/bin/sleep 600");
  state.limits.installer = 2s;
  EXPECT_THAT(app.error("latex_install", {{"distributionId", "tinytex"}}),
              EndsWith("LaTeX installer timed out after 2 seconds"));
}

TEST_F(Install, TheOtherDistributionsLeadToPagesThatMayBeOpened) {
  EXPECT_EQ(install("miktex")["message"],
            "winget is not available. Please install MiKTeX manually from https://miktex.org/download");
  EXPECT_EQ(install("texlive")["success"], false);

  const StandInPrograms programs;
  programs.add("xdg-open", "echo \"$1\" >>~/opened");
  // Created empty, so that the polling below can read it before the opener has written to it.
  const Path opened = put_file(app.home() / "opened");
  // `app.error` gives `(no error)` for a call that succeeds, so this one helper covers refused and
  // accepted addresses.
  const auto open = [&](const std::string& url) { return app.error("latex_open_download_page", {{"url", url}}); };
  EXPECT_EQ(open("not a url"), "Invalid download URL");
  EXPECT_EQ(open("http://tug.org/"), "Download URL must use https://");
  // What stands before the `@` is user information, and the real host comes after it. The next
  // case has an allowed name as a mere prefix; hosts must match as a whole.
  EXPECT_EQ(open("https://tug.org@evil.example/"), "Download URL must not contain credentials");
  EXPECT_EQ(open("https://tug.org.evil.example/"), "Disallowed download host: tug.org.evil.example");
  EXPECT_EQ(open(" https://TUG.org/a "), "(no error)");
  EXPECT_TRUE(eventually([&] { return read_text(opened) == "https://tug.org/a\n"; })) << read_text(opened);

  const Json distributions = app.call("latex_get_distributions");
  ASSERT_EQ(distributions.items().size(), 4u);
  for (const Json& row : distributions.items())
    EXPECT_NO_THROW(latex::validate_download_url(row["download_url"].text()));
  // What has no installer here is listed for its page alone.
  Texts installable;
  for (const Json& row : distributions.items()) {
    if (!row["install_command"].is_null()) installable.push_back(row["id"].text());
  }
  EXPECT_EQ(installable, (Texts{"tectonic", "tinytex"}));
}

TEST_F(Install, SynctexComesFromTlmgrWhereThereIsOne) {
  const ScopedEnv no_programs("PATH", "/nonexistent");
  // Having no tlmgr is an ordinary answer, false, whereas a tlmgr that fails is an error.
  EXPECT_EQ(app.call("latex_install_synctex"), false);
  const Path tlmgr = app.home() / ".TinyTeX/bin/x86_64-linux/tlmgr";
  // Writes its arguments to stderr, so the error message shows both the command that was run and
  // that stderr is passed on.
  put_script(tlmgr, "printf %s \"$*\" >&2; exit 1");
  EXPECT_EQ(app.error("latex_install_synctex"), "tlmgr install synctex failed: install --reinstall synctex");
  put_script(tlmgr, "exit 0");
  EXPECT_EQ(app.call("latex_install_synctex"), true);
}

}  // namespace
}  // namespace orvanta::test
