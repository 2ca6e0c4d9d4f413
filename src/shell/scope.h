// The paths that the user has opened to the page, by opening a project or choosing them in a dialog. A scope only
// grows. `allows` judges a path's text, exactly; `resolve` follows its links first.
#pragma once

#include <set>

#include "base/guarded.h"
#include "base/path.h"

namespace orvanta {

class PathScope {
 public:
  void allow_file(const Path& file);
  /// The folder and everything below it.
  void allow_directory(const Path& folder);

  bool allows(const Path& path) const;
  /// Where `path` leads once every link in it is followed, if the scope allows that place. Its tail may be missing.
  std::optional<Path> resolve(const Path& path) const;

 private:
  Guarded<std::set<Path>> files_;
  Guarded<std::set<Path>> folders_;
};

}  // namespace orvanta
