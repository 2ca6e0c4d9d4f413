// ZIP archives in memory. Nothing here judges an entry's name or size: what an archive says of itself may be false, so
// whoever unpacks one checks the names and counts the bytes that arrive. Failures throw `Error`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

struct zip;
struct zip_source;

namespace orvanta {

struct ZipEntry {
  /// UTF-8. As stored, also when it holds a NUL byte, which the library would cut it at.
  std::string name;
  uint64_t declared_size;
  bool is_link;

  bool is_folder() const { return name.ends_with('/'); }
};

/// Thrown by `ZipReader::read` when an entry cannot be opened at all (it is encrypted, or packed in a way the
/// library does not know), before any of its bytes arrive.
class ZipEntryUnopenable : public Error {
 public:
  using Error::Error;
};

class ZipReader {
 public:
  /// `bytes` must outlive the reader.
  explicit ZipReader(std::string_view bytes);

  /// The archive as given. One reader serves one thread at a time; another thread opens a reader of its own.
  std::string_view bytes() const { return bytes_; }

  size_t size() const;
  ZipEntry entry(size_t index) const;
  /// The entry of exactly that name, letter case included.
  std::optional<size_t> find(const std::string& name) const;
  /// Hands the entry's content to `take` piece by piece, and checks its CRC at the end. `take` stops it by throwing.
  void read(size_t index, const std::function<void(std::string_view)>& take) const;

 private:
  friend class ZipWriter;
  std::string_view bytes_;
  std::unique_ptr<zip, void (*)(zip*)> archive_;
  /// By index, the stored names that hold a NUL byte.
  std::map<size_t, std::string> names_with_nul_;
};

/// A package written back without the library, for speed: an entry copied from the original goes over as its stored
/// bytes, local header, data and descriptor as they are, with its directory record as it is; a new entry is deflated
/// in pieces as `ZipWriter::add_in_pieces` does. Only for an original whose records can all be read whole and need
/// no ZIP64, which `for_original` checks; `ZipWriter` takes any other.
class ZipRewriter {
 public:
  /// `original` must outlive the rewriter. Nothing when it is not such an archive.
  static std::optional<ZipRewriter> for_original(std::string_view original);

  /// The number of entries in the original's directory, and the stored name of each.
  size_t size() const { return stored_.size(); }
  std::string_view name(size_t index) const;
  /// The entry of that index in the original's directory; entries that are neither stored nor deflated are refused.
  void copy(size_t index);
  void add(const std::string& name, std::string_view content);
  /// Ends the writing. At least one entry must have been added or copied.
  std::string finish();

 private:
  ZipRewriter() = default;

  /// Byte ranges of an entry in the original: its directory record and its local bytes.
  struct Stored {
    size_t record, record_end, local, local_end;
  };

  std::string_view original_;
  std::vector<Stored> stored_;
  std::string out_;
  std::string directory_;
  size_t count_ = 0;
};

/// Each entry's general-purpose bit flags, in the order of the central directory, as the archive's own records give
/// them. Nothing when those records cannot be found or read whole.
std::optional<std::vector<uint16_t>> zip_entry_flags(std::string_view archive);

/// The flag of an entry whose sizes follow its data in a descriptor.
inline constexpr uint16_t kZipSizesAfterData = 1u << 3;

/// Entries are deflated and dated 1980-01-01, so equal content gives equal archives.
class ZipWriter {
 public:
  static constexpr size_t kDeflatePiece = 128 * 1024;

  ZipWriter();

  void add(const std::string& name, std::string content);
  /// The same for a large part, deflated in pieces of `kDeflatePiece` bytes at once, a thread each, each piece
  /// primed with the end of the one before, so that it compresses nearly as well. The archive does not depend on
  /// the number of processors.
  void add_in_pieces(const std::string& name, std::string_view content);
  /// Copies an entry of `source` as stored: name, compressed data, method, sizes, time and attributes. Entries
  /// that are neither stored nor deflated are refused. `source` must outlive `finish`.
  void copy_raw(const ZipReader& source, size_t index);
  /// Ends the writing. At least one entry must have been added.
  std::string finish();

 private:
  std::deque<std::string> contents_;  // Read only by `finish`, and must not move until then.
  std::unique_ptr<zip_source, void (*)(zip_source*)> output_;
  std::unique_ptr<zip, void (*)(zip*)> archive_;
};

}  // namespace orvanta
