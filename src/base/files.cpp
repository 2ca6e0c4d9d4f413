/*
 * Carries out file operations through system calls and std::filesystem, and reports system errors
 * as OsError. Questions about a path rest on try_file_info, which leaves errno set so that
 * file_info can throw the matching error. Content moves in blocks through a Descriptor, which
 * closes itself when an exception leaves the function. Writes go straight to the target, so a
 * failure midway can leave it partly written.
 */
#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/error.h"
#include "base/text.h"

namespace orvanta {
namespace {

constexpr size_t kReadBlock = 64 * 1024;

// Takes its code from errno, so the checked call has to be the last one made before it.
void check(int result) {
  if (result < 0) throw OsError();
}

void check(const std::error_code& error) {
  if (error) throw OsError(error.value());
}

/// The system would stop reading at a NUL and so act on another path than the one that was checked.
const char* system_path(const Path& path) {
  if (contains(path.native(), '\0')) throw OsError(EINVAL);
  return path.c_str();
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::file;
  if (S_ISDIR(mode)) return FileKind::directory;
  return S_ISLNK(mode) ? FileKind::link : FileKind::other;
}

bool has_kind(const Path& path, Links links, FileKind kind) {
  const auto info = try_file_info(path, links);
  return info && info->kind == kind;
}

}  // namespace

FileInfo file_info(const Path& path, Links links) {
  if (const auto info = try_file_info(path, links)) return *info;
  // Relies on the errno that try_file_info left, so nothing may run in between that could change
  // it.
  throw OsError();
}

std::optional<FileInfo> try_file_info(const Path& path, Links links) {
  struct stat status {};
  // Preset for a path with a NUL, where the test below stops before fstatat could set errno;
  // file_info throws this code.
  errno = EINVAL;
  if (contains(path.native(), '\0') ||
      fstatat(AT_FDCWD, path.c_str(), &status, links == Links::keep ? AT_SYMLINK_NOFOLLOW : 0) < 0) {
    return std::nullopt;
  }
  const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return FileInfo{kind_of(status.st_mode), static_cast<uint64_t>(status.st_size), status.st_mode & 07777,
                  std::chrono::system_clock::time_point(modified)};
}

bool path_exists(const Path& path, Links links) { return try_file_info(path, links).has_value(); }

bool is_file(const Path& path) { return has_kind(path, Links::follow, FileKind::file); }

bool is_dir(const Path& path) { return has_kind(path, Links::follow, FileKind::directory); }

bool is_link(const Path& path) { return has_kind(path, Links::keep, FileKind::link); }

bool is_executable_file(const Path& path) { return is_file(path) && access(path.c_str(), X_OK) == 0; }

Path canonical_path(const Path& path) {
  char resolved[PATH_MAX];
  if (!realpath(system_path(path), resolved)) throw OsError();
  return resolved;
}

Descriptor open_regular_file(const Path& path) {
  // Without O_NONBLOCK, opening a pipe that has no writer would hang. The kind is then read from
  // the open descriptor, so a path replaced meanwhile cannot change the answer.
  auto file = Descriptor::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat status {};
  check(fstat(file.get(), &status));
  if (S_ISDIR(status.st_mode)) throw OsError(EISDIR);
  if (!S_ISREG(status.st_mode)) fail("not a regular file");
  return file;
}

std::string read_bytes(const Path& path, size_t limit) {
  const Descriptor file = open_regular_file(path);
  std::string content;
  // Only a hint that saves reallocations: the size may have changed by the time of reading, and
  // the loop below goes by the end of the input.
  if (const auto info = try_file_info(path)) content.reserve(std::min<uint64_t>(info->size, limit));
  char block[kReadBlock];
  while (content.size() < limit) {
    // With a limit of 100000 and full reads, the first asks for 65536 bytes and the second for
    // 34464.
    const auto piece = file.read_some({block, std::min(sizeof block, limit - content.size())});
    if (piece.empty()) break;
    content += piece;
  }
  return content;
}

std::string read_text(const Path& path) {
  std::string text = read_bytes(path);
  if (!is_valid_utf8(text)) fail("stream did not contain valid UTF-8");
  return text;
}

void write_bytes(const Path& path, std::string_view bytes) {
  Descriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK).write_all(bytes);
}

// The standard library's copy reports a disk that fills up on the way as an input/output error.
void copy_regular_file(const Path& from, const Path& to) {
  const Descriptor source = open_regular_file(from);
  // Has to come before the open with O_TRUNC, which would empty the source if both paths named one
  // file. A missing target counts as different.
  if (std::error_code ignored; std::filesystem::equivalent(from, system_path(to), ignored)) throw OsError(EEXIST);
  const unsigned mode = file_info(from).mode;
  // The mode matters here only if the file is created; one that exists keeps its own bits until
  // fchmod.
  const Descriptor copy = Descriptor::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, mode);
  // Creation applied the umask.
  fchmod(copy.get(), mode);
  char block[kReadBlock];
  for (auto piece = source.read_some(block); !piece.empty(); piece = source.read_some(block)) copy.write_all(piece);
}

void create_dirs(const Path& path) {
  std::error_code error;
  std::filesystem::create_directories(system_path(path), error);
  check(error);
}

void set_mode(const Path& path, unsigned mode) { check(chmod(system_path(path), mode)); }

void rename_replacing(const Path& from, const Path& to) { check(std::rename(system_path(from), system_path(to))); }

void rename_no_replace(const Path& from, const Path& to) {
  if (renameat2(AT_FDCWD, system_path(from), AT_FDCWD, system_path(to), RENAME_NOREPLACE) == 0) return;
  // These two codes can mean that the flag is unsupported; any other, such as EEXIST, is final.
  if (errno != EINVAL && errno != ENOSYS) throw OsError();
  // Some network file systems lack the flag; a last look is the best they allow.
  if (path_exists(to, Links::keep)) throw OsError(EEXIST);
  rename_replacing(from, to);
}

void remove_file(const Path& path) { check(unlink(system_path(path))); }

void remove_tree(const Path& path) {
  std::error_code error;
  std::filesystem::remove_all(system_path(path), error);
  check(error);
}

// The descriptor lives until the end of the statement, so its close comes after check has read
// errno.
void sync_to_disk(const Path& path) { check(fsync(Descriptor::open(path, O_RDONLY | O_NONBLOCK).get())); }

std::vector<DirEntry> list_dir(const Path& path) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(system_path(path)), closedir);
  if (!folder) throw OsError();
  std::vector<DirEntry> entries;
  while (const dirent* entry = readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Some file systems do not report the type here; such an entry is looked up by path, and left
    // out if it has vanished since.
    if (entry->d_type != DT_UNKNOWN) {
      entries.push_back({std::string(name), kind_of(DTTOIF(entry->d_type))});
    } else if (const auto info = try_file_info(path / name, Links::keep)) {
      entries.push_back({std::string(name), info->kind});
    }
  }
  std::ranges::sort(entries, {}, &DirEntry::name);
  return entries;
}

Path system_temp_dir() {
  std::error_code error;
  const Path configured = std::filesystem::temp_directory_path(error);
  return canonical_path(error ? "/tmp" : configured);
}

TempDir::TempDir(std::string_view prefix) : TempDir(system_temp_dir(), prefix) {}

TempDir::TempDir(const Path& parent, std::string_view prefix) {
  // mkdtemp overwrites the six X in place, hence a string of its own, and creates the folder with
  // mode 0700.
  std::string pattern = parent / fmt::format("{}XXXXXX", prefix);
  if (!mkdtemp(pattern.data())) throw OsError();
  path_ = pattern;
}

TempDir::~TempDir() {
  // An exception must not leave a destructor, so a failed removal leaves the folder behind
  // unreported.
  if_possible([this] { remove_tree(path_); });
}

}  // namespace orvanta
