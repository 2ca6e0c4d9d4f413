// Plain file operations. Questions (`is_file`, `try_file_info`) never throw; actions throw `OsError`. Nothing here
// checks where a path leads: what a user or the agent names goes through commands/fs/path_guard.h first.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/descriptor.h"
#include "base/path.h"

namespace orvanta {

enum class FileKind { file, directory, link, other };
enum class Links { follow, keep };

struct FileInfo {
  FileKind kind;
  uint64_t size;
  unsigned mode;  ///< The permission bits.
  std::chrono::system_clock::time_point modified;
};

FileInfo file_info(const Path& path, Links links = Links::follow);
std::optional<FileInfo> try_file_info(const Path& path, Links links = Links::follow);
bool path_exists(const Path& path, Links links = Links::follow);
bool is_file(const Path& path);
bool is_dir(const Path& path);
bool is_link(const Path& path);
bool is_executable_file(const Path& path);

/// The path of an existing entry with every link resolved.
Path canonical_path(const Path& path);

/// Opens a regular file for reading; a pipe or device is refused instead of waited on.
Descriptor open_regular_file(const Path& path);
/// The first `limit` bytes of a regular file, by default all of it.
std::string read_bytes(const Path& path, size_t limit = SIZE_MAX);
/// Like `read_bytes`, but the content must be UTF-8.
std::string read_text(const Path& path);
/// Writes in place. Anything another reader may be looking at goes through `fs::write_file_atomic` instead.
void write_bytes(const Path& path, std::string_view bytes);
void copy_regular_file(const Path& from, const Path& to);

void create_dirs(const Path& path);
void set_mode(const Path& path, unsigned mode);
/// Replaces a file at `to`.
void rename_replacing(const Path& from, const Path& to);
/// Fails with EEXIST when anything is at `to`, however late it appeared.
void rename_no_replace(const Path& from, const Path& to);
/// Removes a file or a link.
void remove_file(const Path& path);
/// Removes an entry with all that is in it, following no link. A missing one is no error.
void remove_tree(const Path& path);
/// Flushes a file's content, or a folder's list of names, to the disk.
void sync_to_disk(const Path& path);

struct DirEntry {
  std::string name;
  FileKind kind;  ///< Of the entry itself; links are not followed.
};

/// Sorted by name, byte by byte.
std::vector<DirEntry> list_dir(const Path& path);

Path system_temp_dir();

/// A fresh folder that only this user can enter, removed with its content at the end of the scope.
class TempDir {
 public:
  /// In the system's temporary folder.
  explicit TempDir(std::string_view prefix = "orvanta-");
  TempDir(const Path& parent, std::string_view prefix);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const Path& path() const { return path_; }

 private:
  Path path_;
};

}  // namespace orvanta
