#include "base/zip.h"

#include <sys/stat.h>

#include <zip.h>
#include <algorithm>
#include <map>

#include "base/error.h"
#include "base/guarded.h"

namespace orvanta {
namespace {

constexpr zip_uint32_t kDeflateLevel = 6;
constexpr zip_uint16_t kFirstDosDate = 33;
constexpr zip_uint32_t kRegularFileAttributes = static_cast<zip_uint32_t>(S_IFREG | 0644) << 16;

using Source = std::unique_ptr<zip_source, void (*)(zip_source*)>;

Source buffer_source(std::string_view bytes) {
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
  if (offset > bytes.size() || bytes.size() - offset < sizeof(Number)) return std::nullopt;
  Number value = 0;
  for (size_t i = 0; i < sizeof(Number); ++i)
    value |= static_cast<Number>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return value;
}

bool has_signature(std::string_view bytes, size_t offset, std::string_view signature) {
  return offset <= bytes.size() && bytes.substr(offset).starts_with(signature);
}

/// Where the central directory starts and how many records it holds.
std::optional<std::pair<uint64_t, uint64_t>> find_directory(std::string_view bytes) {
  if (bytes.size() < kEndRecordBytes) return std::nullopt;
  const size_t lowest = bytes.size() - kEndRecordBytes - std::min(bytes.size() - kEndRecordBytes, kMaxCommentBytes);
  size_t end = bytes.size() - kEndRecordBytes;
  while (end > lowest && !has_signature(bytes, end, kEndOfDirectory)) --end;
  if (!has_signature(bytes, end, kEndOfDirectory)) return std::nullopt;
  const uint64_t count = number_at<uint16_t>(bytes, end + 10).value();
  const uint64_t offset = number_at<uint32_t>(bytes, end + 16).value();
  if (count != 0xFFFF && offset != 0xFFFFFFFF) return std::pair(offset, count);
  if (end < kLocatorBytes || !has_signature(bytes, end - kLocatorBytes, kZip64Locator)) return std::nullopt;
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
  if (!directory || directory->second > archive.size() / kDirectoryRecordBytes) return false;
  uint64_t record = directory->first;
  for (uint64_t index = 0; index < directory->second; ++index) {
    if (!has_signature(archive, record, kDirectoryRecord)) return false;
    const auto name = number_at<uint16_t>(archive, record + 28);
    const auto extra = number_at<uint16_t>(archive, record + 30);
    const auto comment = number_at<uint16_t>(archive, record + 32);
    if (!name || !extra || !comment || !visit(record, index)) return false;
    record += kDirectoryRecordBytes + *name + *extra + *comment;
  }
  return true;
}

/// The library reads names as C strings, so a NUL byte in a stored name would silently shorten it; the central
/// directory tells the whole name.
std::map<size_t, std::string> find_names_with_nul(std::string_view archive) {
  std::map<size_t, std::string> found;
  for_each_directory_record(archive, [&](uint64_t record, uint64_t index) {
    const uint64_t length = number_at<uint16_t>(archive, record + 28).value();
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

}  // namespace

ZipReader::ZipReader(std::string_view bytes) : archive_(open_archive(buffer_source(bytes), ZIP_RDONLY), zip_discard) {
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
  const auto whole = names_with_nul_.find(index);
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
  if (!file) throw ZipEntryUnopenable(zip_strerror(archive_.get()));
  char block[64 * 1024];
  while (const zip_int64_t length = zip_fread(file.get(), block, sizeof block)) {
    if (length < 0) fail("{}", zip_file_strerror(file.get()));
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
  if (!whole) return std::nullopt;
  return flags;
}

ZipWriter::ZipWriter() : output_(buffer_source({})), archive_(open_archive(output_, ZIP_TRUNCATE), zip_discard) {}

void ZipWriter::add(const std::string& name, std::string content) {
  zip* archive = archive_.get();
  Source source = buffer_source(contents_.emplace_back(std::move(content)));
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  check(archive, index >= 0);
  source.release();
  check(archive, zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, kDeflateLevel) == 0 &&
                     zip_file_set_dostime(archive, index, 0, kFirstDosDate, 0) == 0 &&
                     zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, kRegularFileAttributes) == 0);
}

void ZipWriter::copy_raw(const ZipReader& source, size_t index) {
  zip* from = source.archive_.get();
  zip* archive = archive_.get();
  zip_stat_t status;
  check(from, zip_stat_index(from, index, ZIP_FL_ENC_RAW, &status) == 0);
  if (status.comp_method != ZIP_CM_STORE && status.comp_method != ZIP_CM_DEFLATE) {
    fail("entry {} is packed with method {}", status.name, status.comp_method);
  }
  const std::string name = status.name;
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
  archive_.release();
  zip_source* output = output_.get();
  zip_stat_t status;
  if (zip_source_stat(output, &status) == 0 && zip_source_open(output) == 0) {
    std::string bytes(status.size, '\0');
    if (std::cmp_equal(zip_source_read(output, bytes.data(), bytes.size()), bytes.size())) return bytes;
  }
  fail("{}", zip_error_strerror(zip_source_error(output)));
}

}  // namespace orvanta
