/*
 * Saves a manuscript as a numbered version, or returns the stored version that already covers the
 * same build. Under the store lock it reads all records, looks for the build, and otherwise copies
 * the inputs into a staging folder inside the store. The copies, not the live files, are hashed
 * and compared with the compile evidence and the newest version. Only then does a rename turn the
 * staging folder into the new version. The lock has to be held from reading the records to that
 * rename, because the next number comes from them.
 */
#include "commands/paper_versions/save.h"

#include <fcntl.h>

#include "base/crypto.h"
#include "base/text.h"
#include "base/walk.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"
#include "commands/paper_versions/inputs.h"
#include "commands/workspace/scope.h"
#include "platform/file_lock.h"

namespace orvanta::paper_versions {
namespace {

std::string relative_main_file(const Path& root, const std::string& main_file) {
  const Path path = latex::validate_tex_file_name(root, latex::with_forward_slashes(main_file));
  fs::reject_paper_versions_path(path);
  if (!is_valid_utf8(relative_to(path, root)->native())) fail("论文 TeX 主文件路径无效");
  return *relative_to(path, root);
}

// A blank token counts as none. Hashing the main file with the token gives two main files
// different keys under one token, and makes any token usable as a file name.
std::optional<std::string> make_build_key(const std::string& main_rel, const std::optional<std::string>& build_token) {
  const auto token = non_blank(build_token);
  if (!token) return std::nullopt;
  return sha256_hex(main_rel + '\0' + *token);
}

/// The lock lasts as long as the descriptor.
Descriptor lock_store(const Path& store) {
  attempt("无法创建论文版本目录: ", [&] { create_dirs(store); });
  // The check comes before the open, since O_CREAT would otherwise follow a link at this name and
  // create or open a file elsewhere.
  const Path path = check_store_path(store, store / "lock");
  Descriptor file = attempt("无法打开论文版本锁: ", [&] { return Descriptor::open(path, O_RDWR | O_CREAT); });
  attempt("无法锁定论文版本目录: ", [&] { lock_exclusively(file); });
  return file;
}

/// After a power cut the rename must not be on the disk without the files: one hollow version fails every listing.
void sync_tree(const Path& folder) {
  walk(folder, [](const WalkEntry& entry) {
    sync_to_disk(entry.path);
    return WalkStep::proceed;
  });
  sync_to_disk(folder);
}

// One save, used for a single run() call. The constructor only works out paths and the build key;
// run() takes the lock and fills versions_, on which the other methods rely.
class VersionSave {
 public:
  VersionSave(Path root, const std::string& main_file, const SaveOptions& options)
      : root_(std::move(root)),
        main_rel_(relative_main_file(root_, main_file)),
        store_(store_folder(root_)),
        build_key_(make_build_key(main_rel_, options.build_token)),
        options_(options) {}

  PaperVersion run() {
    // A build that is already stored can be returned even after its main file was deleted, so with
    // a key and an existing store the search goes ahead. If it finds nothing, collecting the
    // inputs fails on the missing file. In other cases the save stops here, before a store folder
    // is created.
    const bool may_be_stored = build_key_ && is_dir(store_);
    if (!is_file(root_ / main_rel_) && !may_be_stored) fail("TeX 主文件不存在: {}", main_rel_);
    const Descriptor lock = lock_store(store_);
    versions_ = read_version_records(store_);
    const auto stored = find_stored_build();
    return to_paper_version(stored ? *stored : store_inputs(), store_);
  }

 private:
  // Needs build_key_ to be set. find_stored_build tests it first, and write_alias is reached only
  // after find_same_build has done so.
  Path alias_path() const { return check_store_path(store_, store_ / "builds" / *build_key_); }

  std::optional<VersionRecord> find_stored_build() const {
    if (!build_key_) return std::nullopt;
    // Worked out outside if_possible, so that a link in the store is reported and not taken for a
    // missing alias.
    const Path alias_file = alias_path();
    const auto alias = parse_number<uint32_t>(if_possible([&] { return read_bytes(alias_file); }).value_or(""));
    for (const VersionRecord& record : versions_) {
      // A build matches by the key in the record or by the number in its alias file. With no alias
      // the optional is empty and equals no number. The main file has to agree in either case.
      if (record.main_file == main_rel_ && (record.build_key == build_key_ || record.number == alias)) return record;
    }
    return std::nullopt;
  }

  VersionRecord store_inputs() const {
    PaperInputs paper = collect_paper_inputs(root_, main_rel_, Companions::with);
    if (options_.evidence) use_compiled_pdf(paper, options_.evidence->pdf_path);
    // Staging lies inside the store so that the final rename stays within one folder tree, and its
    // name is no number, so listings pass over it.
    const TempDir staging = attempt("无法创建论文版本临时目录: ", [&] { return TempDir(store_, "staging-"); });
    const Path content = staging.path() / kContentFolder;

    copy_inputs(paper.inputs, root_, content, [](auto& key) { return fmt::format("无法保存论文文件 {}: ", key); });
    // Hashing the staged copies means that what is compared is exactly what would be stored, even
    // if the user edits a file meanwhile. This has to precede add_recorded_inputs, which adds
    // entries and so changes the hash.
    if (options_.evidence && options_.evidence->fingerprint != compute_inputs_fingerprint(paper, content)) {
      fail("编译期间稿件或依赖文件发生变化，请重新编译后再保存版本");
    }
    add_recorded_inputs(paper, content);
    // Computed again because the recorded inputs have joined the map. This is the value that the
    // record keeps.
    const std::string fingerprint = compute_inputs_fingerprint(paper, content);
    if (const auto same = find_same_build(paper, fingerprint)) {
      // The key of this build now leads to the older version, so the next save with the same token
      // finds it without copying anything.
      write_alias(same->number, staging.path());
      return *same;
    }
    const VersionRecord record = make_record(paper, fingerprint);
    // The .aux files are copied after hashing and never enter paper.inputs, so a change in them
    // alone doesn't make a new version.
    copy_inputs(aux_files_beside(paper.inputs, root_), root_, content,
                [](auto&) { return std::string("无法保存版本目录结构: "); });
    commit(record, staging.path());
    return record;
  }

  void use_compiled_pdf(PaperInputs& paper, const Path& pdf_path) const {
    const Path pdf = fs::resolve_path_within_root(pdf_path, root_);
    if (!is_file(pdf)) fail("编译生成的 PDF 已不存在");
    paper.pdf_rel = with_extension(paper.main_rel, "pdf");
    // Assignment replaces a PDF that was found beside the main file, so the version holds the one
    // the compile produced, under the usual key.
    paper.inputs[*paper.pdf_rel] = pdf;
  }

  void add_recorded_inputs(PaperInputs& paper, const Path& content) const {
    std::vector<std::string> keys;
    InputMap further;
    for (const auto& [key, file] : read_recorded_inputs(root_, paper.main_rel)) {
      // The record lists every recorded key, while only those not yet collected need copying.
      // Written into the staged content, it lets read_recorded_inputs work on the version without
      // an .fls file.
      keys.push_back(key);
      if (!paper.inputs.contains(key)) further.emplace(key, file);
    }
    copy_inputs(further, root_, content, [](auto& key) { return fmt::format("无法保存论文依赖 {}: ", key); });
    attempt("无法保存编译依赖：",
            [&] { write_bytes(inputs_record_path(content / paper.main_rel), Json(keys).dump()); });
    // merge moves the entries out of the second map, so the copying above has to come first.
    paper.inputs.merge(further);
  }

  /// Only the newest version of this main file counts, and only if a compile made it.
  std::optional<VersionRecord> find_same_build(const PaperInputs& paper, const std::string& fingerprint) const {
    // Records are sorted highest number first, so the first match is the newest. If version 5 is
    // of b.tex and versions 4 and 3 are of a.tex, a save of a.tex is compared with 4 alone.
    const auto newest = std::ranges::find(versions_, paper.main_rel, &VersionRecord::main_file);
    if (!build_key_ || newest == versions_.end() || !newest->build_key) return std::nullopt;
    // The fingerprint leaves the PDF out, so its path is compared separately: a version without a
    // PDF doesn't stand in for one that has it.
    if (newest->fingerprint != fingerprint || newest->pdf_rel_path != paper.pdf_rel) return std::nullopt;
    return *newest;
  }

  void write_alias(uint32_t number, const Path& staging) const {
    const Path alias = alias_path();
    attempt("无法创建论文构建记录目录: ", [&] { create_dirs(alias.parent_path()); });
    attempt("无法保存论文构建记录: ", [&] {
      // Written in staging and then renamed over the old alias, so a reader doesn't meet a
      // half-written number.
      write_bytes(staging / "build-alias", std::to_string(number));
      rename_replacing(staging / "build-alias", alias);
    });
  }

  VersionRecord make_record(const PaperInputs& paper, const std::string& fingerprint) const {
    // Relies on the descending order. Versions 5 and 3 lead to 6, so gaps are not refilled. The
    // limit check keeps the addition from wrapping to 0.
    const uint32_t highest = versions_.empty() ? 0 : versions_.front().number;
    if (highest == UINT32_MAX) fail("论文版本数量超限");
    return {.id = uuid_v4(),
            .number = highest + 1,
            .label = non_blank(options_.label),
            .created_ms = static_cast<uint64_t>(now_unix_millis()),
            .main_file = paper.main_rel,
            .pdf_rel_path = paper.pdf_rel,
            .fingerprint = fingerprint,
            .build_key = build_key_};
  }

  void commit(const VersionRecord& record, const Path& staging) const {
    attempt("无法提交论文版本: ", [&] {
      // The order matters: the record completes the folder, the sync puts it on the disk, and the
      // rename makes it visible. The rename refuses to replace an existing version.
      write_bytes(staging / kRecordFile, Json(record).dump());
      sync_tree(staging);
      rename_no_replace(staging, store_ / std::to_string(record.number));
    });
  }

  // Fields are initialised in this order, and each of the next three is computed from earlier
  // ones, so they can't be rearranged.
  Path root_;
  std::string main_rel_;
  Path store_;
  std::optional<std::string> build_key_;
  // A reference, so the caller's options must outlive this object.
  const SaveOptions& options_;
  std::vector<VersionRecord> versions_;
};

}  // namespace

PaperVersion save_paper_version(const Path& workspace, const std::string& main_file, const SaveOptions& options) {
  // Resolving the workspace within itself gives the canonical root that the store's link checks
  // compare against.
  return VersionSave(fs::resolve_path_within_root(workspace, workspace), main_file, options).run();
}

PaperVersion paper_save_version(App& app, latex::LaTeXCompilationState& state, const Path& workspace,
                                const std::string& main_file, const std::optional<std::string>& label) {
  workspace::check_workspace_scope(app, workspace);
  const auto permit = state.paper_build_lock.acquire(kBuildRunning);
  // Without a build token there is no build key, so both searches for an existing version come
  // back empty.
  return save_paper_version(workspace, main_file, {.label = label});
}

}  // namespace orvanta::paper_versions
