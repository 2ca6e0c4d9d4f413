// What the installers share: the rule for the addresses they may reach, and the progress they report.
#pragma once

#include "base/record.h"
#include "platform/http.h"
#include "shell/app.h"

namespace orvanta::latex {

enum class InstallStage { starting, downloading, checking, installing, complete };
ORVANTA_ENUM(InstallStage, starting, downloading, checking, installing, complete)

struct LaTeXInstallProgress {
  InstallStage stage;
  std::string message;
  /// From 0 to 1.
  std::optional<float> progress;
};
ORVANTA_RECORD(LaTeXInstallProgress, snake_case, stage, message, progress)

void emit_install_progress(App& app, InstallStage stage, std::string message, std::optional<float> progress = {});

/// An https address without credentials on one of the release hosts.
Url validate_download_url(std::string_view text);

/// Requests a release file, following at most five redirects and only to release hosts.
HttpResponse request_release(App& app, const Url& url, Duration limit);

}  // namespace orvanta::latex
