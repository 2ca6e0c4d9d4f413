/*
 * Reads, writes and patches ZIP archives held in memory. Reading and building go through libzip,
 * while a parser of the central directory supplies what the library does not tell: whole names,
 * entry flags and the byte ranges of entries. The rewriter uses those ranges to copy entries byte
 * for byte and writes the headers of new ones itself, growing the entry bytes and the directory
 * side by side until they are joined at the end. Large contents are deflated with zlib in
 * concurrent pieces, for both the writer and the rewriter.
 */
#include "base/zip.h"

#include <sys/stat.h>

#include <zip.h>
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <map>

#include "base/concurrently.h"
#include "base/error.h"
#include "base/guarded.h"

namespace orvanta {
namespace {

constexpr zip_uint32_t kDeflateLevel = 6;
// A DOS date packs years since 1980, month and day as year << 9 | month << 5 | day, so 1 << 5 | 1
// = 33 is 1 January 1980. A fixed date keeps the clock out of the output.
constexpr zip_uint16_t kFirstDosDate = 33;
// The Unix mode sits in the upper 16 bits of the attributes; the reader shifts it back down to
// recognise links.
constexpr zip_uint32_t kRegularFileAttributes = static_cast<zip_uint32_t>(S_IFREG | 0644) << 16;

using Source = std::unique_ptr<zip_source, void (*)(zip_source*)>;

Source buffer_source(std::string_view bytes) {
  // The library neither copies nor frees these bytes, so they must outlive the source and each
  // archive that reads from it.
  Source source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr), zip_source_free);
  if (!source) throw std::bad_alloc();
  return source;
}

/// The archive holds a reference of its own to the source.
zip* open_archive(const Source& source, int flags) {
  zip_error_t error;
  zip_error_init(&error);
  const ScopeExit release([&] { zip_error_fini(&error); });
  zip* archive = zip_open_from_source(source.get(), flags, &error);
  if (!archive) fail("{}", zip_error_strerror(&error));
  // A successful open takes over the caller's reference. This adds one, so that the source's owner
  // can still drop its own; after a failed open the owner's is the only one.
  zip_source_keep(source.get());
  return archive;
}

constexpr std::string_view kEndOfDirectory = "PK\5\6";
constexpr std::string_view kZip64EndOfDirectory = "PK\6\6";
constexpr std::string_view kZip64Locator = "PK\6\7";
constexpr std::string_view kDirectoryRecord = "PK\1\2";
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kLocatorBytes = 20;
constexpr size_t kDirectoryRecordBytes = 46;
constexpr size_t kMaxCommentBytes = 0xFFFF;

/// Little-endian, as every number in a ZIP archive; nothing past the end.
template <class Number>
std::optional<Number> number_at(std::string_view bytes, size_t offset) {
  // Compares by subtraction, because an offset read from the archive may be so large that adding
  // to it would wrap.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(Number)) return std::nullopt;
  Number value = 0;
  // The lowest byte comes first: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234.
  for (size_t i = 0; i < sizeof(Number); ++i)
    value |= static_cast<Number>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return value;
}

bool has_signature(std::string_view bytes, size_t offset, std::string_view signature) {
  // The offset is checked first because substr throws when it lies past the end.
  return offset <= bytes.size() && bytes.substr(offset).starts_with(signature);
}

/// Where the central directory starts and how many records it holds.
std::optional<std::pair<uint64_t, uint64_t>> find_directory(std::string_view bytes) {
  if (bytes.size() < kEndRecordBytes) return std::nullopt;
  // The end record is followed by a comment of up to 65535 bytes, so the search runs backwards
  // over that range. With 100 bytes it goes from 78 down to 0, with 100000 bytes from 99978 down
  // to 34443.
  const size_t lowest = bytes.size() - kEndRecordBytes - std::min(bytes.size() - kEndRecordBytes, kMaxCommentBytes);
  size_t end = bytes.size() - kEndRecordBytes;
  while (end > lowest && !has_signature(bytes, end, kEndOfDirectory)) --end;
  if (!has_signature(bytes, end, kEndOfDirectory)) return std::nullopt;
  // At least 22 bytes follow this position, so these two reads always yield a number.
  const uint64_t count = number_at<uint16_t>(bytes, end + 10).value();
  const uint64_t offset = number_at<uint32_t>(bytes, end + 16).value();
  // A field filled with ones says that the real number is in the ZIP64 record. Either field is
  // enough to send the search there.
  if (count != 0xFFFF && offset != 0xFFFFFFFF) return std::pair(offset, count);
  if (end < kLocatorBytes || !has_signature(bytes, end - kLocatorBytes, kZip64Locator)) return std::nullopt;
  // The locator stands directly before the end record and holds the offset of the ZIP64 record.
  // That offset comes from the archive, so the signature test and the reads after it check their
  // bounds.
  const auto record = number_at<uint64_t>(bytes, end - kLocatorBytes + 8);
  if (!record || !has_signature(bytes, *record, kZip64EndOfDirectory)) return std::nullopt;
  const auto count64 = number_at<uint64_t>(bytes, *record + 32);
  const auto offset64 = number_at<uint64_t>(bytes, *record + 48);
  if (!count64 || !offset64) return std::nullopt;
  return std::pair(*offset64, *count64);
}

/// Calls `visit` (record offset, index) on each record of the central directory while it returns true. False when the
/// records cannot be found or read whole, or a visit refused one.
template <class Visit>
bool for_each_directory_record(std::string_view archive, const Visit& visit) {
  const auto directory = find_directory(archive);
  // A record takes at least 46 bytes, so 1000 bytes hold at most 21. A larger count is refused
  // before any record is visited.
  if (!directory || directory->second > archive.size() / kDirectoryRecordBytes) return false;
  uint64_t record = directory->first;
  for (uint64_t index = 0; index < directory->second; ++index) {
    if (!has_signature(archive, record, kDirectoryRecord)) return false;
    const auto name = number_at<uint16_t>(archive, record + 28);
    const auto extra = number_at<uint16_t>(archive, record + 30);
    const auto comment = number_at<uint16_t>(archive, record + 32);
    if (!name || !extra || !comment || !visit(record, index)) return false;
    // The name, extra field and comment follow the fixed 46 bytes, so their lengths lead to the
    // next record. The signature test of the next round catches a step past the end.
    record += kDirectoryRecordBytes + *name + *extra + *comment;
  }
  return true;
}

/// The library reads names as C strings, so a NUL byte in a stored name would silently shorten it; the central
/// directory tells the whole name.
std::map<size_t, std::string> find_names_with_nul(std::string_view archive) {
  std::map<size_t, std::string> found;
  // The result is ignored on purpose of the map: when the directory breaks off, the names found up
  // to there are kept. The key is the record's position, the number by which entries are looked up
  // later.
  for_each_directory_record(archive, [&](uint64_t record, uint64_t index) {
    const uint64_t length = number_at<uint16_t>(archive, record + 28).value();
    // The loop has read the three lengths only, so the fixed part may still be cut short; substr
    // would throw if it began past the end.
    if (record + kDirectoryRecordBytes > archive.size()) return false;
    const std::string_view name = archive.substr(record + kDirectoryRecordBytes, length);
    if (name.find('\0') != name.npos) found.emplace(index, name);
    return true;
  });
  return found;
}

void check(zip* archive, bool succeeded) {
  if (!succeeded) fail("{}", zip_strerror(archive));
}

/// A piece of a raw deflate stream, ended on a byte boundary so that the pieces join, and its CRC.
struct DeflatedPiece {
  std::string bytes;
  uLong crc;
};

/// The window of 32 KiB before the piece primes the compressor, as one stream's would. The settings are the
/// library's own, so a part of one piece comes out as `add` would write it.
DeflatedPiece deflate_piece(std::string_view content, size_t begin, size_t end) {
  z_stream stream{};
  // Negative window bits ask for a raw deflate stream without the zlib header and trailer, as ZIP
  // entries hold it.
  if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  const ScopeExit release([&] { deflateEnd(&stream); });
  // Deflate can refer back 32 KiB at most, so nothing earlier would help. The first piece has no
  // bytes before it and sets no dictionary.
  const size_t window = std::min<size_t>(begin, 32 * 1024);
  if (window > 0) {
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(content.data() + begin - window),
                         static_cast<uInt>(window));
  }
  // The bound is meant for a single finishing call; the extra 16 bytes leave room for the sync
  // marker of the other pieces.
  DeflatedPiece piece{std::string(deflateBound(&stream, static_cast<uLong>(end - begin)) + 16, '\0'), 0};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + begin));
  stream.avail_in = static_cast<uInt>(end - begin);
  stream.next_out = reinterpret_cast<Bytef*>(piece.bytes.data());
  stream.avail_out = static_cast<uInt>(piece.bytes.size());
  // Only the last piece ends the stream; the others end with a sync marker on a byte boundary.
  const bool last = end == content.size();
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  // The piece gets one call only, so any input left over would be missing from the result and
  // counts as failure.
  if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0) fail("deflate failed");
  piece.bytes.resize(stream.total_out);
  // The CRC covers the content before deflating, which is what a ZIP header records.
  piece.crc = crc32(0, reinterpret_cast<const Bytef*>(content.data() + begin), static_cast<uInt>(end - begin));
  return piece;
}

/// What a source of already deflated bytes tells the library: their sizes, method and CRC, so that it copies them.
struct DeflatedSource {
  std::string_view bytes;
  zip_uint64_t size;
  zip_uint32_t crc;
  zip_uint64_t offset = 0;
  zip_error_t error;
};

zip_int64_t read_deflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<DeflatedSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // At the end of the bytes the count is 0, which tells the library that the data is finished.
      const zip_uint64_t count = std::min<zip_uint64_t>(length, source->bytes.size() - source->offset);
      std::memcpy(data, source->bytes.data() + source->offset, count);
      source->offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* status = static_cast<zip_stat_t*>(data);
      zip_stat_init(status);
      status->size = source->size;
      status->comp_size = source->bytes.size();
      status->comp_method = ZIP_CM_DEFLATE;
      status->encryption_method = ZIP_EM_NONE;
      status->crc = source->crc;
      // The library believes only the fields named here, so a field filled in above without its
      // flag would be ignored.
      status->valid =
          ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    // The library sends this when the last reference goes. It deletes the state allocated in
    // `add_in_pieces`, which must not be touched afterwards.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

// The archive reads straight from the caller's bytes, which must outlive the reader. The temporary
// source may go at once, since the archive keeps a reference.
ZipReader::ZipReader(std::string_view bytes)
    : bytes_(bytes), archive_(open_archive(buffer_source(bytes), ZIP_RDONLY), zip_discard) {
  // The library takes no bytes at all for a new archive.
  if (bytes.empty()) fail("Not a zip archive");
  names_with_nul_ = find_names_with_nul(bytes);
}

size_t ZipReader::size() const { return zip_get_num_entries(archive_.get(), 0); }

ZipEntry ZipReader::entry(size_t index) const {
  zip* archive = archive_.get();
  zip_stat_t status;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  check(archive, zip_stat_index(archive, index, 0, &status) == 0 &&
                     zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0);
  // Prefers the name from the directory where the library's C string would end at a NUL.
  const auto whole = names_with_nul_.find(index);
  // The upper attribute bits are a Unix mode only when the entry was made on Unix, so the system
  // is tested before the link bit.
  return {whole != names_with_nul_.end() ? whole->second : std::string(status.name), status.size,
          system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)};
}

std::optional<size_t> ZipReader::find(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
  if (index < 0) return std::nullopt;
  return static_cast<size_t>(index);
}

void ZipReader::read(size_t index, const std::function<void(std::string_view)>& take) const {
  const std::unique_ptr<zip_file, int (*)(zip_file*)> file(zip_fopen_index(archive_.get(), index, 0), zip_fclose);
  // A type of its own lets callers tell an entry that cannot be opened from one whose data fails
  // while being read.
  if (!file) throw ZipEntryUnopenable(zip_strerror(archive_.get()));
  char block[64 * 1024];
  while (const zip_int64_t length = zip_fread(file.get(), block, sizeof block)) {
    if (length < 0) fail("{}", zip_file_strerror(file.get()));
    // The view points into the block that the next round overwrites, so it is valid during the
    // call only. A later block may still fail after earlier ones were handed over.
    take({block, static_cast<size_t>(length)});
  }
}

std::optional<std::vector<uint16_t>> zip_entry_flags(std::string_view archive) {
  std::vector<uint16_t> flags;
  const bool whole = for_each_directory_record(archive, [&](uint64_t record, uint64_t) {
    const auto flag = number_at<uint16_t>(archive, record + 8);
    if (flag) flags.push_back(*flag);
    return flag.has_value();
  });
  // A directory that breaks off gives nothing, not a partial list that would look complete.
  if (!whole) return std::nullopt;
  return flags;
}

ZipWriter::ZipWriter() : output_(buffer_source({})), archive_(open_archive(output_, ZIP_TRUNCATE), zip_discard) {}

void ZipWriter::add(const std::string& name, std::string content) {
  zip* archive = archive_.get();
  // The source points at the string kept in `contents_`, because the library reads it only when
  // the archive is closed.
  Source source = buffer_source(contents_.emplace_back(std::move(content)));
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  check(archive, index >= 0);
  // A successful add hands the source to the archive. It must be released before the next check,
  // which may throw, or it would be freed twice; after a failed add it is still owned here.
  source.release();
  check(archive, zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, kDeflateLevel) == 0 &&
                     zip_file_set_dostime(archive, index, 0, kFirstDosDate, 0) == 0 &&
                     zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, kRegularFileAttributes) == 0);
}

namespace {

/// The content deflated in pieces of `ZipWriter::kDeflatePiece` at once, joined, and its CRC.
DeflatedPiece deflate_in_pieces(std::string_view content) {
  std::vector<std::pair<size_t, size_t>> ranges;
  // Empty content still gets one range, since an entry needs a deflate stream that ends. If a
  // piece were 4 bytes, 10 bytes would give 0-4, 4-8 and 8-10, and only the last range reaches the
  // end of the content.
  for (size_t begin = 0; begin < content.size() || ranges.empty(); begin += ZipWriter::kDeflatePiece) {
    ranges.emplace_back(begin, std::min(content.size(), begin + ZipWriter::kDeflatePiece));
  }
  std::vector<DeflatedPiece> pieces =
      map_concurrently(ranges, [&](const auto& range) { return deflate_piece(content, range.first, range.second); });
  DeflatedPiece joined{{}, 0};
  for (size_t i = 0; i < pieces.size(); ++i) {
    joined.bytes += pieces[i].bytes;
    // Combining needs the length of the content behind the second CRC, not its deflated length.
    // The start value 0 is the CRC of no bytes.
    joined.crc = crc32_combine(joined.crc, pieces[i].crc, static_cast<z_off_t>(ranges[i].second - ranges[i].first));
  }
  return joined;
}

}  // namespace

void ZipWriter::add_in_pieces(const std::string& name, std::string_view content) {
  DeflatedPiece joined = deflate_in_pieces(content);
  const std::string& deflated = contents_.emplace_back(std::move(joined.bytes));
  // The state views the deflated bytes kept in `contents_`. The original content is no longer
  // needed once this method returns.
  auto* state = new DeflatedSource{deflated, content.size(), static_cast<zip_uint32_t>(joined.crc)};
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  Source source(zip_source_function_create(read_deflated, state, &error), zip_source_free);
  zip_error_fini(&error);
  // Without a source nobody will send the free command, so the state is deleted by hand. Once the
  // source exists, freeing it deletes the state, also when the add below fails.
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
    throw std::bad_alloc();
  }
  zip* archive = archive_.get();
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  check(archive, index >= 0);
  source.release();
  check(archive, zip_file_set_dostime(archive, index, 0, kFirstDosDate, 0) == 0 &&
                     zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, kRegularFileAttributes) == 0);
}

void ZipWriter::copy_raw(const ZipReader& source, size_t index) {
  zip* from = source.archive_.get();
  zip* archive = archive_.get();
  zip_stat_t status;
  check(from, zip_stat_index(from, index, ZIP_FL_ENC_RAW, &status) == 0);
  // Only stored and deflated entries are passed on; any other method is refused before the new
  // archive is touched.
  if (status.comp_method != ZIP_CM_STORE && status.comp_method != ZIP_CM_DEFLATE) {
    fail("entry {} is packed with method {}", status.name, status.comp_method);
  }
  const std::string name = status.name;
  // A name that ends with "/" is a folder and has no data to copy. For the others the source hands
  // over the packed bytes unchanged and reads them from the other archive at closing time, so that
  // reader must live until `finish`.
  const zip_int64_t added = name.ends_with('/') ? zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW) : [&] {
    Source data(zip_source_zip(archive, from, index, ZIP_FL_COMPRESSED, 0, -1), zip_source_free);
    check(archive, data != nullptr);
    const zip_int64_t at = zip_file_add(archive, name.c_str(), data.get(), ZIP_FL_ENC_RAW);
    if (at >= 0) data.release();
    return at;
  }();
  check(archive, added >= 0);
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // Unlike added content, a copied entry keeps its own system, attributes and modification time.
  check(archive, zip_file_get_external_attributes(from, index, 0, &system, &attributes) == 0 &&
                     zip_file_set_external_attributes(archive, added, 0, system, attributes) == 0 &&
                     zip_file_set_mtime(archive, added, status.mtime, 0) == 0);
  // Otherwise the library deflates a stored entry afresh.
  if (!name.ends_with('/')) {
    check(archive, zip_set_file_compression(archive, added, static_cast<zip_int32_t>(status.comp_method), 0) == 0);
  }
}

std::string ZipWriter::finish() {
  check(archive_.get(), zip_close(archive_.get()) == 0);
  // A successful close has already freed the archive, so the pointer is dropped without discarding
  // it. When the close fails, the check throws first and the owner still discards.
  archive_.release();
  zip_source* output = output_.get();
  zip_stat_t status;
  // The output outlives the closed archive thanks to the reference kept when it was opened. A
  // short read falls through to the error below.
  if (zip_source_stat(output, &status) == 0 && zip_source_open(output) == 0) {
    std::string bytes(status.size, '\0');
    if (std::cmp_equal(zip_source_read(output, bytes.data(), bytes.size()), bytes.size())) return bytes;
  }
  fail("{}", zip_error_strerror(zip_source_error(output)));
}

namespace {

constexpr std::string_view kLocalHeader = "PK\3\4";
constexpr std::string_view kDataDescriptor = "PK\7\10";
constexpr size_t kLocalHeaderBytes = 30;
// In a 32-bit size or offset field this value means that the number is in a ZIP64 extra field, so
// real values must stay below it.
constexpr uint32_t kNeedsZip64 = 0xFFFFFFFF;

void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

// The low half goes first: 0x12345678 is written as 78 56 34 12.
void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

/// Where a stored entry's bytes end: after its data, and after the descriptor that follows the data when its flags
/// say so, with or without that descriptor's signature. Nothing when the record does not fit the bytes.
std::optional<size_t> stored_entry_end(std::string_view archive, size_t record, size_t local) {
  // The caller has checked that the fixed part of the record fits, so these three reads yield
  // numbers. Sizes and CRC come from the directory because the local header may lack them when
  // they follow the data.
  const uint16_t flags = number_at<uint16_t>(archive, record + 8).value();
  const uint32_t crc = number_at<uint32_t>(archive, record + 16).value();
  const uint32_t compressed = number_at<uint32_t>(archive, record + 20).value();
  // The local header has its own name and extra lengths, which may differ from the directory's,
  // and only these lead to the data.
  const auto name = number_at<uint16_t>(archive, local + 26);
  const auto extra = number_at<uint16_t>(archive, local + 28);
  if (!has_signature(archive, local, kLocalHeader) || !name || !extra) return std::nullopt;
  // With the header at 0, a name of 5 bytes, no extra field and 100 packed bytes, the data ends at
  // 30 + 5 + 100 = 135.
  const size_t end = local + kLocalHeaderBytes + *name + *extra + compressed;
  if (end > archive.size()) return std::nullopt;
  if ((flags & kZipSizesAfterData) == 0) return end;
  const size_t signature = has_signature(archive, end, kDataDescriptor) ? 4 : 0;
  // The descriptor is a CRC and two 32-bit sizes, 12 bytes, after an optional signature of 4. Data
  // that ends at 500 thus gives 516 with a signature and 512 without. The CRC must agree with the
  // directory, which confirms that the descriptor was found.
  if (number_at<uint32_t>(archive, end + signature) != crc || end + signature + 12 > archive.size()) {
    return std::nullopt;
  }
  return end + signature + 12;
}

}  // namespace

std::optional<ZipRewriter> ZipRewriter::for_original(std::string_view original) {
  ZipRewriter rewriter;
  // Only a view is kept, so the original bytes must outlive the rewriter.
  rewriter.original_ = original;
  const bool whole = for_each_directory_record(original, [&](uint64_t record, uint64_t index) {
    if (index >= 0xFFFF || record + kDirectoryRecordBytes > original.size()) return false;
    const uint32_t compressed = number_at<uint32_t>(original, record + 20).value();
    const uint32_t size = number_at<uint32_t>(original, record + 24).value();
    const uint32_t local = number_at<uint32_t>(original, record + 42).value();
    // Any entry that needs ZIP64 makes the whole original unsuitable, since the rewriter writes
    // 32-bit fields only.
    if (compressed == kNeedsZip64 || size == kNeedsZip64 || local == kNeedsZip64) return false;
    const auto end = stored_entry_end(original, record, local);
    // The loop has already read these three lengths, but not whether the bytes they announce are
    // there; the test below does that.
    const size_t record_end = record + kDirectoryRecordBytes + number_at<uint16_t>(original, record + 28).value() +
                              number_at<uint16_t>(original, record + 30).value() +
                              number_at<uint16_t>(original, record + 32).value();
    if (!end || record_end > original.size()) return false;
    rewriter.stored_.push_back({record, record_end, local, *end});
    return true;
  });
  if (!whole) return std::nullopt;
  // About what the copies take, so that a package of pictures is not copied again each time the buffer grows.
  rewriter.out_.reserve(original.size() + (1 << 20));
  return rewriter;
}

std::string_view ZipRewriter::name(size_t index) const {
  // An index out of range throws here. The name comes from the directory record, so a NUL inside
  // it is kept.
  const Stored& entry = stored_.at(index);
  return original_.substr(entry.record + kDirectoryRecordBytes,
                          number_at<uint16_t>(original_, entry.record + 28).value());
}

void ZipRewriter::copy(size_t index) {
  const Stored& entry = stored_.at(index);
  const uint16_t method = number_at<uint16_t>(original_, entry.record + 10).value();
  if (method != ZIP_CM_STORE && method != ZIP_CM_DEFLATE)
    fail("entry {} is packed with method {}", name(index), method);
  // Entries are laid out in the order of the calls, and one that is never copied is left out of
  // the new archive.
  const size_t offset = out_.size();
  if (offset >= kNeedsZip64) fail("the archive would need ZIP64");
  // Takes the local header, data and descriptor as one block, so nothing is unpacked or checked
  // again.
  out_.append(original_.substr(entry.local, entry.local_end - entry.local));
  const size_t record = directory_.size();
  directory_.append(original_.substr(entry.record, entry.record_end - entry.record));
  // Of the whole record only the offset of the local header changes, the 4 bytes at 42, because
  // the entry may now stand elsewhere.
  directory_.replace(record + 42, 4, [&] {
    std::string field;
    put32(field, static_cast<uint32_t>(offset));
    return field;
  }());
  ++count_;
}

void ZipRewriter::add(const std::string& name, std::string_view content) {
  const DeflatedPiece deflated = deflate_in_pieces(content);
  const size_t offset = out_.size();
  // Tested before anything is appended, so a refused entry leaves both buffers as they were.
  if (offset + deflated.bytes.size() >= kNeedsZip64 || content.size() >= kNeedsZip64 || name.size() > 0xFFFF) {
    fail("the archive would need ZIP64");
  }
  const bool ascii = std::ranges::all_of(name, [](char c) { return (c & 0x80) == 0; });
  // Version 2.0, the UTF-8 flag for a name beyond ASCII, deflated, dated 1980-01-01 like the library's entries.
  const auto common = [&](std::string& out) {
    put16(out, 20);
    put16(out, ascii ? 0 : 0x0800);
    put16(out, ZIP_CM_DEFLATE);
    put16(out, 0);
    put16(out, kFirstDosDate);
    put32(out, static_cast<uint32_t>(deflated.crc));
    put32(out, static_cast<uint32_t>(deflated.bytes.size()));
    put32(out, static_cast<uint32_t>(content.size()));
    put16(out, static_cast<uint32_t>(name.size()));
    put16(out, 0);
  };
  out_ += kLocalHeader;
  common(out_);
  out_ += name;
  out_ += deflated.bytes;
  directory_ += kDirectoryRecord;
  // The maker's system goes in the high byte and the version in the low one: 3 << 8 | 20 = 788.
  // Only the directory record has this field, ahead of the shared ones.
  put16(directory_, ZIP_OPSYS_UNIX << 8 | 20);
  common(directory_);
  // Three empty fields: comment length, disk number and internal attributes.
  put16(directory_, 0);
  put16(directory_, 0);
  put16(directory_, 0);
  put32(directory_, kRegularFileAttributes);
  // Taken before the local header was appended, so it points at that header's signature.
  put32(directory_, static_cast<uint32_t>(offset));
  directory_ += name;
  ++count_;
}

std::string ZipRewriter::finish() {
  if (count_ == 0) fail("an archive needs at least one entry");
  const size_t directory_offset = out_.size();
  if (directory_offset + directory_.size() >= kNeedsZip64) fail("the archive would need ZIP64");
  // The directory must follow the last entry, since its offset was taken as the size of the entry
  // bytes.
  out_ += directory_;
  out_ += kEndOfDirectory;
  // Both disk numbers are 0, as the archive is in one part. The count is then written twice, for
  // this disk and in total.
  put16(out_, 0);
  put16(out_, 0);
  put16(out_, static_cast<uint32_t>(count_));
  put16(out_, static_cast<uint32_t>(count_));
  put32(out_, static_cast<uint32_t>(directory_.size()));
  put32(out_, static_cast<uint32_t>(directory_offset));
  // No comment follows, so the end record is exactly 22 bytes and a reader finds it at the first
  // place it looks.
  put16(out_, 0);
  // Moves the buffer out of the member, so the rewriter is spent after this call.
  return std::move(out_);
}

}  // namespace orvanta
