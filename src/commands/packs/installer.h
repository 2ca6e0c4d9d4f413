// The one road by which a domain pack becomes usable: a whitelisted id, one install at a time per pack, reuse of a
// sound environment, else a fresh one from uv or the system's Python, packages from the first index that works, and
// the install record written last. Progress goes to the page as "nerith-domain-pack-progress".
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "commands/packs/catalogue.h"
#include "shell/app.h"

namespace orvanta::packs {

/// One mutex per pack, made on first use and kept.
class PackInstallLocks {
 public:
  std::shared_ptr<std::mutex> lock_for(std::string_view id);

 private:
  std::mutex registry_;
  std::map<std::string, std::shared_ptr<std::mutex>, std::less<>> locks_;
};

struct InstalledDomainPack {
  Path python;
  DomainPackManifest manifest;
  const DomainPackSpec* spec = nullptr;
  bool from_cache = false;
};

InstalledDomainPack install_domain_pack(App& app, std::string_view requested_id, bool force);

/// What the page's command answers.
struct DomainPackInstallResult {
  std::string status = "ready";
  std::string pack_id;
  std::string name;
  bool from_cache = false;
  std::string installer_used;
  std::string mirror_used;
  uint64_t installed_at_ms = 0;
};
ORVANTA_RECORD(DomainPackInstallResult, snake_case, status, pack_id, name, from_cache, installer_used, mirror_used,
               installed_at_ms)

DomainPackInstallResult nerith_domain_pack_install(App& app, const std::string& pack_id, std::optional<bool> force);

}  // namespace orvanta::packs
