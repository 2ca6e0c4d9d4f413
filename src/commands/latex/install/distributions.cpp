/*
 * Lists the TeX distributions on offer and routes an install request by its id, either to an
 * installer or to advice to install by hand. The Tectonic path leaves the work to
 * install_tectonic_binary, while the TinyTeX path downloads a script, compares its digest, runs it
 * and then looks for an engine. Both send progress events on the way and take their time limits
 * and expected digests from the shared compilation state. Tectonic's errors are turned into
 * results; on the TinyTeX path a timeout still leaves as an error.
 */
#include "commands/latex/install/distributions.h"

#include "base/crypto.h"
#include "base/files.h"
#include "commands/latex/install/release.h"
#include "commands/latex/install/tectonic.h"

namespace orvanta::latex {
namespace {

constexpr size_t kMaxScriptBytes = 1024 * 1024;

// The page is appended as it stands, so a message that takes one has to end in a space.
LaTeXInstallResult not_installed(std::string_view message, std::string_view page = "") {
  return {.message = fmt::format("{}{}", message, page)};
}

// The answer for an id without an installer, for an unknown id, and for TinyTeX when no digest is
// configured.
LaTeXInstallResult install_manually() {
  return not_installed("Please download and install this distribution manually from the official website.");
}

// Prints the raw count of the limit, so the text is right only while that limit is kept in
// seconds.
std::string installer_timeout_text(const LaTeXCompilationState& state) {
  return fmt::format("LaTeX installer timed out after {} seconds", state.limits.installer.count());
}

bool any_compiler_available() {
  return std::ranges::any_of(kEngines, [](auto engine) { return detect_latex_toolchain(engine).has_value(); });
}

// The try block spans the whole function, so an Error from any step becomes a result with its
// text. Success follows tool.available, which says that the file exists; a version that could not
// be read changes the message alone.
LaTeXInstallResult install_tectonic(App& app, LaTeXCompilationState& state) try {
  const DetectedTexTool tool = install_tectonic_binary(app, state);
  if (tool.version) return {tool.available, fmt::format("Tectonic installed successfully ({}).", *tool.version)};
  return {tool.available, "Tectonic installed successfully and is ready to compile."};
} catch (const Error& error) {
  return not_installed(error.what());
}

/// Nothing unless the script arrived and is the one that the deployment expects.
std::optional<std::string> download_tinytex_installer(App& app, const LaTeXCompilationState& state) {
  // Started before the request, because a failed download leaves just an empty `script` without a
  // reason. If the time is up by then, the failure is reported as a timeout.
  const Deadline deadline(state.limits.installer);
  const Url url = validate_download_url(deployment::kTinyTexInstallerUrl);
  // The HTTP status is not looked at here: the body of an error page would fail the digest
  // comparison below.
  const auto script = if_possible([&] {
    HttpResponse response = request_release(app, url, state.limits.installer);
    return response.read_body(kMaxScriptBytes);
  });
  if (!script && deadline.passed()) fail("Download failed: {}", installer_timeout_text(state));
  // A failed download and a wrong digest both give nothing, so the caller shows the same message
  // for either.
  return script && sha256_hex(*script) == state.digests.tinytex_installer ? script : std::nullopt;
}

// True when the script exits successfully. A timeout is an error instead, so that the user learns
// the limit and not just that the installation failed.
bool run_installer_script(App& app, const LaTeXCompilationState& state, std::string_view script) {
  const auto forward_line = [&](OutputStream, std::string_view line) {
    line = trim_end(line, "\r\n");
    // These events carry no fraction, since a line of the script's output does not tell how far it
    // has come. Lines that are empty without their line ending are dropped.
    if (!line.empty()) emit_install_progress(app, InstallStage::installing, std::string(line));
  };
  const ProcessResult run = attempt("Failed to run installer: ", [&] {
    // Has to live until the process has ended: it holds the script and is the working directory
    // against which "./install-tinytex.sh" is resolved.
    const TempDir folder("orvanta-tinytex-");
    write_bytes(folder.path() / "install-tinytex.sh", script);
    // The script is an argument of /bin/sh, so its file needs no execute permission.
    return run_process({.program = "/bin/sh", .args = {"./install-tinytex.sh"}, .cwd = folder.path()},
                       {.timeout = state.limits.installer,
                        .stop = state.closing.get_token(),
                        .on_line = forward_line,
                        .decode_line = decode_tool_output,
                        .max_output_bytes = 0});
  });
  if (run.timed_out) fail("{}", installer_timeout_text(state));
  return run.success();
}

LaTeXInstallResult install_tinytex(App& app, const LaTeXCompilationState& state) {
  // Asked before any download: without an expected digest no script could be accepted.
  if (state.digests.tinytex_installer.empty()) return install_manually();
  emit_install_progress(app, InstallStage::downloading, "Downloading TinyTeX installer...", 0.1f);
  const auto script = download_tinytex_installer(app, state);
  if (!script) {
    return not_installed(
        "Failed to download TinyTeX installer. Please check your internet connection or download manually from ",
        deployment::kTinyTexPage);
  }
  emit_install_progress(app, InstallStage::installing, "Installing TinyTeX... This may take a few minutes.", 0.3f);
  if (!run_installer_script(app, state, *script)) {
    return not_installed("Installation failed. Please try downloading TinyTeX manually from ",
                         deployment::kTinyTexPage);
  }
  emit_install_progress(app, InstallStage::complete, "TinyTeX installed successfully!", 1.0f);
  // Detection may not find a new installation from within the running process. The install still
  // counts as a success then, and the third field, needs_restart, is set.
  if (any_compiler_available()) return {true, "TinyTeX installed successfully and compiler detection is ready."};
  return {true, "TinyTeX installed successfully. Please restart the application to detect the new installation.", true};
}

/// MiKTeX is installed through winget, which only Windows has.
LaTeXInstallResult install_miktex(App& app) {
  // Nothing is looked up or run after this event; the result is unsuccessful and names the page.
  emit_install_progress(app, InstallStage::checking, "Checking for winget...", 0.1f);
  return not_installed("winget is not available. Please install MiKTeX manually from ", deployment::kMiktexPage);
}

}  // namespace

// The ids are the ones that latex_install compares with. An entry without an install command has
// no installer here, and its id leads to advice with success false.
std::vector<LaTeXDistribution> latex_get_distributions() {
  return {
      {"Tectonic", "tectonic",
       "Recommended. Zero-config modern XeTeX engine (~15MB), downloads packages on demand with native UTF-8 support.",
       "tectonic-install", deployment::kTectonicPage},
      {"TinyTeX", "tinytex", "Lightweight (~150MB), cross-platform, with on-demand package installation.",
       "tinytex-install", deployment::kTinyTexPage},
      // Its installer runs through winget, which only Windows has; here it is installed from its page.
      {"MiKTeX", "miktex", "Popular Windows distribution with on-demand package installation.", std::nullopt,
       deployment::kMiktexPage},
      {"TeX Live", "texlive", "Full-featured distribution, larger download size (~4GB).", std::nullopt,
       deployment::kTexLivePage},
  };
}

// The starting event goes out before the id is examined, so it also precedes a plain advice to
// install by hand. An unknown id is not an error.
LaTeXInstallResult latex_install(App& app, LaTeXCompilationState& state, const std::string& distribution_id) {
  emit_install_progress(app, InstallStage::starting, "Preparing installation...", 0.0f);
  if (distribution_id == "tectonic") return install_tectonic(app, state);
  if (distribution_id == "tinytex") return install_tinytex(app, state);
  if (distribution_id == "miktex") return install_miktex(app);
  return install_manually();
}

// False means that tlmgr was not found and nothing was run. Once it runs, a timeout or a failing
// exit code is raised as an error, so true means that tlmgr reported success.
bool latex_install_synctex(LaTeXCompilationState& state) {
  const auto tlmgr = detect_latex_toolchain("tlmgr");
  if (!tlmgr) return false;
  const ProcessResult run = attempt("Failed to run tlmgr: ", [&] {
    return run_process({.program = *tlmgr, .args = {"install", "--reinstall", "synctex"}},
                       {.timeout = state.limits.tlmgr, .stop = state.closing.get_token()});
  });
  if (run.timed_out) fail("tlmgr install synctex timed out after {} seconds", state.limits.tlmgr.count());
  // The process may write any bytes, so they are made valid UTF-8 before they enter the message.
  if (!run.success()) fail("tlmgr install synctex failed: {}", to_valid_utf8(run.err));
  return true;
}

// Opens the text of the parsed address, not the raw argument, so what was checked is what the
// browser gets.
void latex_open_download_page(const std::string& url) {
  const Url page = validate_download_url(url);
  attempt("Failed to open URL: ", [&] { open_with_default_program(page.text); });
}

}  // namespace orvanta::latex
