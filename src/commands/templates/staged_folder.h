// A folder that is filled under a hidden name and appears under its own only when it is complete. One that is not
// published is removed with its content.
#pragma once

#include "base/path.h"

namespace orvanta::templates {

class StagedFolder {
 public:
  explicit StagedFolder(const Path& parent);
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;
  ~StagedFolder();

  const Path& path() const { return path_; }
  /// Renames it to `prefix` and so many random hexadecimal digits, and returns that name.
  std::string publish(std::string_view prefix, size_t digits);

 private:
  std::string id_;
  Path path_;
};

}  // namespace orvanta::templates
