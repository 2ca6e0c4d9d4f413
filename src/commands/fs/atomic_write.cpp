/*
 * Writes bytes into a temporary file in the target's own folder, syncs it, then renames it over
 * the target. The single-file calls all end in write_files_atomic, which works in two passes: the
 * first prepares every temporary file, the second renames them in the order given. Scope guards
 * remove the temporaries when either pass throws. Each rename is a step of its own, so when one
 * fails the targets before it are already replaced.
 */
#include "commands/fs/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "base/error.h"
#include "base/files.h"
#include "base/guarded.h"
#include "base/text.h"

namespace orvanta::fs {
namespace {

// Only a name that is already taken uses up a try; another error ends the search at once.
constexpr int kNamesToTry = 16;

/// Held by its folder, so that it is still found and removed when the folder is moved while it is written.
struct TemporaryFile {
  Descriptor folder;
  std::string name;
  Descriptor file;
};

TemporaryFile create_temporary_file(const Path& folder, unsigned mode) {
  // Shared by all threads, so names differ within the process. A leftover from an earlier process
  // with the same id can still collide, and O_EXCL detects that.
  static std::atomic<uint64_t> counter;
  try {
    // O_PATH is enough because the descriptor only serves as the base of openat, renameat and
    // unlinkat.
    TemporaryFile temporary{.folder = Descriptor::open(folder, O_PATH | O_DIRECTORY)};
    for (int tried = 0; tried < kNamesToTry; ++tried) {
      temporary.name = fmt::format(".nerith_tmp_{}_{}.tmp", getpid(), counter++);
      const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
      temporary.file =
          Descriptor(TEMP_FAILURE_RETRY(openat(temporary.folder.get(), temporary.name.c_str(), flags, mode)));
      if (temporary.file) return temporary;
      if (errno != EEXIST) throw OsError();
    }
  } catch (const OsError& error) {
    fail("Failed to create temporary file in {}: {}", folder, error.what());
  }
  fail("Failed to allocate unique temporary file");
}

void move_into_place(const TemporaryFile& temporary, const Path& target) {
  // c_str() ends at the first NUL, so without this check the rename would go to a shortened name.
  if (contains(target.native(), '\0')) throw OsError(EINVAL);
  if (renameat(temporary.folder.get(), temporary.name.c_str(), AT_FDCWD, target.c_str()) < 0) throw OsError();
}

/// The new content, whole and on disk, beside its target.
struct PreparedFile {
  Path target;
  TemporaryFile temporary;
};

PreparedFile prepare(const Path& target, std::string_view bytes) {
  // The link itself is examined, so a target that is a link gets the mode of a new file, and the
  // rename replaces the link.
  const auto existing = try_file_info(target, Links::keep);
  if (existing && existing->kind == FileKind::directory) fail("Target path is a directory: {}", target);
  if (!target.has_parent_path()) fail("Target path has no parent directory");

  const bool replaces_file = existing && existing->kind == FileKind::file;
  // Under umask 022 a replaced file of mode 0664 is created as 0644 and set back to 0664 below; a
  // new file stays at 0644.
  PreparedFile prepared{target, create_temporary_file(target.parent_path(), replaces_file ? existing->mode : 0666)};
  const TemporaryFile& temporary = prepared.temporary;
  // Covers the time before the caller's list holds this file.
  ScopeExit discard([&] { unlinkat(temporary.folder.get(), temporary.name.c_str(), 0); });
  // Creation applied the umask.
  if (replaces_file) fchmod(temporary.file.get(), existing->mode);
  attempt("Failed writing temporary file: ", [&] { temporary.file.write_all(bytes); });
  // Must come before the rename, or a crash could leave the target's name on content that never
  // reached the disk.
  if (fsync(temporary.file.get()) < 0) fail("Failed syncing temporary file: {}", os_error_text());
  discard.dismiss();
  return prepared;
}

}  // namespace

void write_file_atomic(const Path& target, std::string_view bytes) {
  const std::pair<Path, std::string_view> file{target, bytes};
  write_files_atomic({&file, 1});
}

void write_files_atomic(std::span<const std::pair<Path, std::string_view>> files) {
  std::vector<PreparedFile> prepared;
  // A temporary file that took its target's place is no longer there to remove.
  ScopeExit discard([&] {
    // The guard is declared after the list and so runs before it is destroyed, while the folder
    // descriptors are still open.
    for (const PreparedFile& file : prepared) unlinkat(file.temporary.folder.get(), file.temporary.name.c_str(), 0);
  });
  for (const auto& [target, bytes] : files) prepared.push_back(prepare(target, bytes));
  for (const PreparedFile& file : prepared) {
    attempt("Failed atomic rename to target: ", [&] { move_into_place(file.temporary, file.target); });
  }
  discard.dismiss();
}

void write_file_creating_parents(const Path& target, std::string_view bytes) {
  if (target.has_parent_path()) create_dirs(target.parent_path());
  write_file_atomic(target, bytes);
}

}  // namespace orvanta::fs
