// The four whitelisted domain packs: what each holds and draws, where its environment lives, and what its install
// record says. Each pack is a virtual environment of its own under the application's data folder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/record.h"

namespace orvanta::packs {

struct DomainPackSpec {
  std::string_view id;
  std::string_view name;
  std::string_view discipline;
  std::string_view description;
  std::string_view licenses;
  std::vector<std::string> packages;
  std::vector<std::string> capabilities;
  /// The Markdown plotting guide, from resources/packs/guides.
  std::string_view guide() const;
};

/// In the order of every list and look-up.
std::span<const DomainPackSpec> domain_pack_catalogue();
const DomainPackSpec* find_domain_pack(std::string_view id);

/// The install record, `manifest.json`, written last by a successful install.
struct DomainPackManifest {
  std::string pack_id;
  std::vector<std::string> packages;
  std::string installer_used;
  std::string mirror_used;
  uint64_t installed_at_ms = 0;
};
ORVANTA_RECORD(DomainPackManifest, snake_case, pack_id, packages, installer_used, mirror_used, installed_at_ms)

struct DomainPackStatus {
  std::string id;
  std::string name;
  std::string discipline;
  std::string description;
  std::string licenses;
  std::vector<std::string> packages;
  std::vector<std::string> capabilities;
  bool installed = false;
  std::optional<uint64_t> installed_at_ms;
  std::optional<std::string> installer_used;
  std::optional<std::string> mirror_used;
};
ORVANTA_RECORD(DomainPackStatus, snake_case, id, name, discipline, description, licenses, packages, capabilities,
               installed, installed_at_ms, installer_used, mirror_used)

/// `domain-packs` in the application's data folder; not created here.
Path domain_packs_dir();
Path venv_python_path(const Path& venv);
/// The pack's interpreter is a link into the system's Python, so the test follows it.
bool is_pack_interpreter(const Path& python);

/// Nothing for a missing, unreadable or invalid record.
std::optional<DomainPackManifest> read_domain_pack_manifest(const Path& pack_folder);

std::vector<DomainPackStatus> list_domain_pack_status();

std::optional<Path> find_uv();
/// `python`, then `python3`, in each folder of PATH.
std::optional<Path> find_system_python();

}  // namespace orvanta::packs
