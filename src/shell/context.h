// What the application knows about itself from its build: where its page comes from, and how its window looks.
#pragma once

#include <string>

#include "shell/web/bundle.h"

namespace orvanta {

/// The scheme under which the window serves the page and the user's files, each from a host of its own.
inline constexpr std::string_view kPageScheme = "orvanta";
inline constexpr std::string_view kBundleOrigin = "orvanta://localhost";
inline constexpr std::string_view kAssetOrigin = "orvanta://asset.localhost";

struct MainWindowSettings {
  std::string_view label = "main";
  std::string_view page = "index.html";
  int width = 1400, height = 900;
  int min_width = 960, min_height = 640;
};
inline constexpr MainWindowSettings kMainWindow;

enum class BuildKind { release, development };

struct AppContext {
  FrontEndBundle front_end;
  BuildKind build;
  /// The origin of the application's own content: the bundle, or in a development build the development server.
  std::string origin;
  std::string content_security_policy;
};

/// Throws `Error` when a release build's bundle lacks the page.
AppContext generate_context(FrontEndBundle front_end, BuildKind build = BuildKind::release);

/// Whether `url` is `origin` itself or an address below it.
bool has_origin(std::string_view url, std::string_view origin);

}  // namespace orvanta
