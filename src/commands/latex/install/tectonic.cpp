/*
 * Downloads the Tectonic archive, takes the executable out of it and puts that into the tool
 * folder. The order matters: the digest is checked over the whole archive before libarchive parses
 * any of it, and the target is written only after extraction has succeeded. Reported progress runs
 * from 0.15 to 0.80 while downloading, then goes to 0.85 for unpacking and 1 at the end.
 */
#include "commands/latex/install/tectonic.h"

#include <archive.h>
#include <archive_entry.h>

#include "base/crypto.h"
#include "base/files.h"
#include "commands/fs/atomic_write.h"
#include "commands/latex/install/release.h"

namespace orvanta::latex {
namespace {

constexpr uint64_t kMebibyte = 1024 * 1024;
// Applies twice: to the announced length and to the bytes that really arrive.
constexpr uint64_t kMaxArchiveBytes = 150 * kMebibyte;
constexpr float kDownloadStart = 0.15f;
constexpr float kDownloadShare = 0.65f;

// Gives the redirect limit a message of its own; other HTTP errors are rethrown unchanged. A
// status that is not a success becomes an error here, so its body is never taken for an archive.
HttpResponse request_archive(App& app, const Url& url, Duration limit) {
  try {
    HttpResponse response = request_release(app, url, limit);
    if (!response.ok()) fail("HTTP {}", response.status());
    return response;
  } catch (const HttpError& error) {
    if (error.kind() == HttpError::Kind::too_many_redirects) fail("Too many redirects while downloading Tectonic");
    throw;
  }
}

void report_download(App& app, uint64_t received, uint64_t total) {
  const float share = std::min(1.0f, static_cast<float>(received) / static_cast<float>(total));
  const std::string message =
      fmt::format("Downloading Tectonic ({:.1f} / {:.1f} MB)...", static_cast<double>(received) / kMebibyte,
                  static_cast<double>(total) / kMebibyte);
  emit_install_progress(app, InstallStage::downloading, message, share * kDownloadShare + kDownloadStart);
}

std::string download_archive(App& app, const Url& url, Duration limit) {
  emit_install_progress(app, InstallStage::downloading, fmt::format("Downloading Tectonic from {}...", url.host),
                        kDownloadStart);
  HttpResponse response =
      attempt("Failed to download Tectonic archive: ", [&] { return request_archive(app, url, limit); });
  // A missing length becomes 0, which passes the check, reserves nothing and turns off the reports
  // for each chunk.
  const uint64_t total = response.content_length().value_or(0);
  if (total > kMaxArchiveBytes) fail("Tectonic archive exceeds maximum allowed download size");

  std::string archive;
  // Comes after the check, so an announced length cannot make this reserve more than 150 MiB.
  archive.reserve(total);
  const auto next_chunk = [&] { return response.next_chunk(); };
  while (const auto chunk = attempt("Error reading Tectonic download stream: ", next_chunk)) {
    // Tested before appending, so the buffer stays within the limit even if the length was missing
    // or wrong.
    if (archive.size() + chunk->size() > kMaxArchiveBytes) fail("Tectonic archive exceeded maximum allowed size");
    archive += *chunk;
    if (total > 0) report_download(app, archive.size(), total);
  }
  return archive;
}

// libarchive returns null when it has recorded no error text, and a null pointer must not reach
// the formatter.
const char* error_text(archive* reader) {
  const char* text = archive_error_string(reader);
  return text ? text : "damaged data";
}

std::string read_entry(archive* reader) {
  std::string content;
  char block[64 * 1024];
  while (const la_ssize_t length = archive_read_data(reader, block, sizeof block)) {
    // archive_read_data gives 0 at the end, which stops the loop, but a negative value on error,
    // which enters it. Without this test that value would become a huge size in append.
    if (length < 0) fail("Failed extracting tectonic: {}", error_text(reader));
    content.append(block, length);
  }
  return content;
}

// Takes the first regular file named "tectonic", in whatever folder of the archive it lies;
// directories and links of that name are passed over. The entry's path is used for this comparison
// alone, never as a place to write to.
std::string extract_tectonic_executable(std::string_view bytes) {
  const std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  int status = archive_read_open_memory(reader.get(), bytes.data(), bytes.size());
  archive_entry* entry = nullptr;
  // A failure to open skips the loop and is reported by the same check below as a damaged header.
  // ARCHIVE_EOF there means that the archive was read to its end without a match.
  while (status == ARCHIVE_OK && (status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    const bool is_regular = archive_entry_filetype(entry) == AE_IFREG;
    if (is_regular && name && Path(name).filename() == "tectonic") return read_entry(reader.get());
  }
  if (status != ARCHIVE_EOF) fail("Invalid Tectonic archive: {}", error_text(reader.get()));
  fail("tectonic was not found inside downloaded archive");
}

}  // namespace

DetectedTexTool install_tectonic_binary(App& app, LaTeXCompilationState& state) {
  const Url url = validate_download_url(deployment::kTectonicArchiveUrl);
  const Path folder = attempt("Failed to resolve app data dir: ", application_tool_dir);
  attempt("Failed to create Tectonic bin directory: ", [&] { create_dirs(folder); });
  const std::string archive = download_archive(app, url, state.limits.tectonic_download);

  emit_install_progress(app, InstallStage::installing, "Extracting Tectonic binary...", 0.85f);
  if (sha256_hex(archive) != state.digests.tectonic_archive) {
    fail("Downloaded Tectonic archive does not match its expected SHA-256");
  }
  const Path executable = folder / "tectonic";
  // The argument is evaluated first, so an extraction error is raised before the file is touched.
  // The mode has to be set before the version probe below, which runs the file.
  fs::write_file_atomic(executable, extract_tectonic_executable(archive));
  set_mode(executable, 0755);
  // Drops the path stored for this engine before the install, so a later lookup does not go by it.
  state.engine_paths.lock()->erase("tectonic");

  // Availability and version are separate: a file that exists but does not answer the probe is
  // still available, without a version.
  DetectedTexTool tool{"tectonic", executable, is_file(executable), probe_tool_version(executable)};
  emit_install_progress(app, InstallStage::complete, "Tectonic installed successfully!", 1.0f);
  return tool;
}

}  // namespace orvanta::latex
