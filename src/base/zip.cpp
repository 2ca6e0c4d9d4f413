#include "base/zip.h"

#include <sys/stat.h>
#include <zip.h>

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

void check(zip* archive, bool succeeded) {
  if (!succeeded) fail("{}", zip_strerror(archive));
}

}  // namespace

ZipReader::ZipReader(std::string_view bytes) : archive_(open_archive(buffer_source(bytes), ZIP_RDONLY), zip_discard) {
  // The library takes no bytes at all for a new archive.
  if (bytes.empty()) fail("Not a zip archive");
}

size_t ZipReader::size() const { return zip_get_num_entries(archive_.get(), 0); }

ZipEntry ZipReader::entry(size_t index) const {
  zip* archive = archive_.get();
  zip_stat_t status;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  check(archive, zip_stat_index(archive, index, 0, &status) == 0 &&
                     zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0);
  return {status.name, status.size, system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)};
}

void ZipReader::read(size_t index, const std::function<void(std::string_view)>& take) const {
  const std::unique_ptr<zip_file, int (*)(zip_file*)> file(zip_fopen_index(archive_.get(), index, 0), zip_fclose);
  check(archive_.get(), file != nullptr);
  char block[64 * 1024];
  while (const zip_int64_t length = zip_fread(file.get(), block, sizeof block)) {
    if (length < 0) fail("{}", zip_file_strerror(file.get()));
    take({block, static_cast<size_t>(length)});
  }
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
