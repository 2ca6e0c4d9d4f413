/*
 * Reads the version store and turns its records into what callers see. Each path into the store is
 * resolved and must come out unchanged, which rules out links on the way. A listing checks every
 * numbered folder against its own record and sorts the result, and saving depends on that order. A
 * store that doesn't exist yet counts as empty.
 */
#include "commands/paper_versions/store.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/workspace/scope.h"

namespace orvanta::paper_versions {
namespace {

VersionRecord read_version_record(const Path& store, const std::string& folder, uint32_t number) {
  const Path record_file = check_store_path(store, store / folder / kRecordFile);
  const Path content = check_store_path(store, store / folder / kContentFolder);
  const std::string text =
      attempt(fmt::format("无法打开论文版本 {}: ", number), [&] { return read_bytes(record_file); });
  VersionRecord record =
      attempt(fmt::format("无法读取论文版本 {}: ", number), [&] { return parse_stored<VersionRecord>(text); });
  // The folder name and the record must agree on the number, because paths to the content are
  // later built from the record's number.
  if (record.number != number || !is_dir(content)) fail("论文版本 {} 不完整", number);
  return record;
}

}  // namespace

Path check_store_path(const Path& root, const Path& path) {
  Path canonical = fs::resolve_path_within_root(path, root);
  // This works only if root is canonical already: any link below it then makes the resolved path
  // differ from the one given. With a root that itself runs through a link, every path would be
  // refused.
  if (canonical != path) fail("论文版本存储目录不能使用链接");
  return canonical;
}

Path store_folder(const Path& root) { return check_store_path(root, root / fs::kPaperVersionsFolder); }

std::vector<VersionRecord> read_version_records(const Path& store) {
  if (!path_exists(store)) return {};
  std::vector<VersionRecord> records;
  for (const DirEntry& entry : attempt("无法读取论文版本: ", [&] { return list_dir(store); })) {
    // The lock file, the builds folder and staging folders share this directory. Their names are
    // no numbers, so they are passed over.
    const auto number = parse_number<uint32_t>(entry.name);
    if (number) records.push_back(read_version_record(store, entry.name, *number));
  }
  // Saving takes the front record as the highest number and the first match as the newest, so this
  // order must stay.
  std::ranges::sort(records, std::greater(), &VersionRecord::number);
  return records;
}

PaperVersion to_paper_version(const VersionRecord& record, const Path& store) {
  const Path content = store / std::to_string(record.number) / kContentFolder;
  // Filled by position, so the order has to follow the fields of PaperVersion. The fingerprint and
  // build key stay internal.
  return {record.id, record.number, record.label, record.created_ms, record.main_file, content, record.pdf_rel_path};
}

std::vector<PaperVersion> paper_list_versions(App& app, const Path& workspace) {
  workspace::check_workspace_scope(app, workspace);
  const Path store = store_folder(fs::resolve_path_within_root(workspace, workspace));
  std::vector<PaperVersion> versions;
  for (const VersionRecord& record : read_version_records(store)) versions.push_back(to_paper_version(record, store));
  return versions;
}

}  // namespace orvanta::paper_versions
