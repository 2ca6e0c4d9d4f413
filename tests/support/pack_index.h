// A package index on loopback for the domain packs: empty wheels under their real names, served by Python's own file
// server. The wheel named numpy lets an environment see the system's numpy, pandas and matplotlib, so that figures
// are drawn by the real ones.
#pragma once

#include <optional>

#include "base/files.h"
#include "platform/child.h"
#include "support/profile.h"

namespace orvanta::test {

class PackIndex {
 public:
  /// Every package of the four packs, and the workbook reader.
  PackIndex();

  /// The simple-repository address.
  std::string url() const { return fmt::format("http://127.0.0.1:{}/simple", port_); }

 private:
  TempDir folder_{"orvanta-index-"};
  std::optional<Child> server_;
  int port_ = 0;
};

/// The index as both package indexes' second choice, with the first dead, and the system's Python ahead on PATH.
struct PackIndexEnvironment {
  ScopedEnv path;
  PackIndex index;
  ScopedEnv dead{"NERITH_PACK_INDEX_TSINGHUA", "http://127.0.0.1:9/simple"};
  ScopedEnv live{"NERITH_PACK_INDEX_PYPI", index.url()};
  ScopedEnv quiet{"PIP_CONFIG_FILE", "/dev/null"};
  ScopedEnv no_retries{"PIP_RETRIES", "0"};

  PackIndexEnvironment();
};

}  // namespace orvanta::test
