/*
 * Looks for a template's package among the embedded files, then in the cache folder, then at the
 * entry's download address. Cached and downloaded bytes must keep to the size limit and begin with
 * the ZIP signature. Fetching does not store a download: it returns the cache path with the bytes,
 * and the caller hands both to cache_template_package to keep them.
 */
#include "commands/templates/fetch.h"

#include "base/deployment.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "platform/folders.h"
#include "platform/http.h"

namespace orvanta::templates {
namespace {

constexpr size_t kMaxPackageBytes = 32 * 1024 * 1024;
// Opens a ZIP's first file entry. An archive without entries begins differently and is therefore
// refused.
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr Duration kConnectLimit = 12s;
constexpr Duration kRequestLimit = 75s;
constexpr int kMaxRedirects = 4;
constexpr std::string_view kTooLarge = "模板包超过 32 MB";
constexpr std::string_view kBadRedirect = "无效的模板下载跳转";

Path template_cache_dir() { return app_data_dir() / "writing-templates"; }

Path template_cache_file(const Path& folder, const CatalogEntry& entry) { return folder / (entry.id + ".zip"); }

bool is_allowed_template_url(const Url& url) {
  return url.scheme == "https" && !url.has_credentials && url.port == 443 &&
         is_one_of(url.host, deployment::kTemplateHosts);
}

// Run through `check_hop` during the download, so redirects are held to the same rules as the
// catalogue's address.
void check_template_hop(const Url& url) {
  if (!is_allowed_template_url(url)) fail("{}", kBadRedirect);
}

std::string read_package_file(const Path& path) {
  if (file_info(path).size > kMaxPackageBytes) fail("{}", kTooLarge);
  // Asking for one byte over the limit reveals a file that grew after its size was looked up,
  // instead of taking it cut short.
  std::string bytes = read_bytes(path, kMaxPackageBytes + 1);
  if (bytes.size() > kMaxPackageBytes) fail("{}", kTooLarge);
  return bytes;
}

std::string download_package(const Url& url, const std::stop_token& stop) try {
  HttpResponse response = HttpClient().send({.url = url.text,
                                             .connect_timeout = kConnectLimit,
                                             .total_timeout = kRequestLimit,
                                             .stop = stop,
                                             .max_redirects = kMaxRedirects,
                                             .check_hop = check_template_hop});
  // Checked before the body is read, so that an error page is not taken for a package.
  if (response.status() >= 400) fail("HTTP status {} for url ({})", response.status_text(), response.url().text);
  return response.read_body(kMaxPackageBytes);
} catch (const HttpError& error) {
  if (error.kind() == HttpError::Kind::too_large) fail("{}", kTooLarge);
  if (error.kind() == HttpError::Kind::too_many_redirects) fail("{}", kBadRedirect);
  throw;
}

}  // namespace

FetchedPackage fetch_template_package(const CatalogEntry& entry, const std::stop_token& stop) {
  if (const auto asset = find_embedded(template_assets(), entry.bundled_asset.value_or("")))
    return {std::string(*asset)};
  if (!entry.download) fail("此条目请从官方来源获取");
  const Url url = Url::parse(*entry.download);
  // Comes before the cache lookup, so an entry with a disallowed address fails even when a cached
  // copy exists.
  if (!is_allowed_template_url(url)) fail("模板下载地址无效");

  const Path folder = template_cache_dir();
  create_dirs(folder);
  // The id becomes part of a file name, so the path is resolved against the cache folder before
  // use.
  const Path cache_file = fs::resolve_path_within_root(template_cache_file(folder, entry), folder);
  // A cached file that is absent, unreadable or too large counts as not cached, and so does one
  // without the signature; the download then takes over.
  auto cached = if_possible([&] { return read_package_file(cache_file); });
  if (cached && cached->starts_with(kZipSignature)) return {std::move(*cached)};

  std::string bytes = download_package(url, stop);
  if (!bytes.starts_with(kZipSignature)) fail("官网下载内容不是有效的模板包");
  return {std::move(bytes), cache_file};
}

FetchedPackage read_user_package(const Path& path) {
  if (lower_extension(path) != "zip") fail("请选择 ZIP 模板包");
  return {read_package_file(path)};
}

void cache_template_package(const FetchedPackage& package) {
  // A failed write is ignored, as the bytes are already in memory and the loss only costs another
  // download. Packages without a cache path are passed over.
  if (package.cache_path) if_possible([&] { fs::write_file_atomic(*package.cache_path, package.bytes); });
}

std::vector<std::string> writing_template_cache() {
  const Path folder = template_cache_dir();
  std::vector<std::string> ids;
  for (const CatalogEntry& entry : load_template_catalogue()) {
    // Tests only that the file exists; size and signature are checked when the package is fetched.
    if (entry.download && is_file(template_cache_file(folder, entry))) ids.push_back(entry.id);
  }
  return ids;
}

}  // namespace orvanta::templates
