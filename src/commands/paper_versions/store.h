// A workspace's store of paper versions. Each version is a folder named by its number, with a version.json and a
// content/ folder. It appears by one rename and never changes, so reading needs no lock.
#pragma once

#include "base/record.h"
#include "shell/app.h"

namespace orvanta::paper_versions {

inline constexpr std::string_view kRecordFile = "version.json";
inline constexpr std::string_view kContentFolder = "content";

struct VersionRecord {
  std::string id;
  uint32_t number;
  std::optional<std::string> label;
  uint64_t created_ms;
  std::string main_file;
  std::optional<std::string> pdf_rel_path;
  std::string fingerprint;
  /// Only on a version that a compile made.
  std::optional<std::string> build_key;
};
ORVANTA_RECORD(VersionRecord, snake_case, id, number, label, created_ms, main_file, pdf_rel_path, fingerprint,
               build_key)

struct PaperVersion {
  std::string id;
  uint32_t number;
  std::optional<std::string> label;
  uint64_t created_ms;
  std::string main_file;
  /// The version's own content folder, never the user's workspace.
  Path workspace_dir;
  std::optional<std::string> pdf_rel_path;
};
ORVANTA_RECORD(PaperVersion, snake_case, id, number, label, created_ms, main_file, workspace_dir, pdf_rel_path)

/// Refuses a path that is reached through a link. It need not exist.
Path check_store_path(const Path& root, const Path& path);

/// The checked store folder of a canonical workspace.
Path store_folder(const Path& root);

/// Highest number first. One damaged version fails the whole reading; nothing is skipped or repaired.
std::vector<VersionRecord> read_version_records(const Path& store);

PaperVersion to_paper_version(const VersionRecord& record, const Path& store);

std::vector<PaperVersion> paper_list_versions(App& app, const Path& workspace);

}  // namespace orvanta::paper_versions
