#include "commands/fs/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "base/error.h"
#include "base/files.h"
#include "base/guarded.h"

namespace orvanta::fs {
namespace {

constexpr int kNamesToTry = 16;

struct TemporaryFile {
  Path path;
  Descriptor file;
};

TemporaryFile create_temporary_file(const Path& folder, unsigned mode) {
  static std::atomic<uint64_t> counter;
  for (int tried = 0; tried < kNamesToTry; ++tried) {
    const Path path = folder / fmt::format(".nerith_tmp_{}_{}.tmp", getpid(), counter++);
    try {
      return {path, Descriptor::open(path, O_WRONLY | O_CREAT | O_EXCL, mode)};
    } catch (const OsError& error) {
      if (error.code() != EEXIST) fail("Failed to create temporary file in {}: {}", folder, error.what());
    }
  }
  fail("Failed to allocate unique temporary file");
}

}  // namespace

void write_file_atomic(const Path& target, std::string_view bytes) {
  const auto existing = try_file_info(target, Links::keep);
  if (existing && existing->kind == FileKind::directory) fail("Target path is a directory: {}", target);
  if (!target.has_parent_path()) fail("Target path has no parent directory");

  const bool replaces_file = existing && existing->kind == FileKind::file;
  const TemporaryFile temporary = create_temporary_file(target.parent_path(), replaces_file ? existing->mode : 0666);
  ScopeExit discard([&] { unlink(temporary.path.c_str()); });
  // Creation applied the umask.
  if (replaces_file) fchmod(temporary.file.get(), existing->mode);
  attempt("Failed writing temporary file: ", [&] { temporary.file.write_all(bytes); });
  if (fsync(temporary.file.get()) < 0) fail("Failed syncing temporary file: {}", os_error_text());
  attempt("Failed atomic rename to target: ", [&] { rename_replacing(temporary.path, target); });
  discard.dismiss();
}

void write_file_creating_parents(const Path& target, std::string_view bytes) {
  if (target.has_parent_path()) create_dirs(target.parent_path());
  write_file_atomic(target, bytes);
}

}  // namespace orvanta::fs
