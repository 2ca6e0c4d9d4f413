/*
 * Recognises, names, downloads and saves pictures under one size cap, and reads the stored keys of
 * the media accounts. The cap is enforced both while downloading and again on saving, because
 * pictures from a gateway reach the save without passing through the download here. Type detection
 * looks at the leading bytes only, so it tells the format but not whether the picture is complete.
 */
#include "commands/media/images.h"

#include "base/deployment.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "platform/credentials.h"

namespace orvanta::media {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr Duration kDownloadTimeout = 30s;

std::string fetch_capped(const HttpClient& client, std::string_view address) {
  HttpRequest request{.url = std::string(address),
                      .headers = {{"User-Agent", std::string(deployment::kImageUserAgent)}},
                      .total_timeout = kDownloadTimeout,
                      .public_hosts_only = true};
  // The lambda lets the response be initialised from inside a try block. `Cancelled` is passed on
  // first, so that a cancellation is not reworded as a failed download.
  HttpResponse response = [&] {
    try {
      return client.send(std::move(request));
    } catch (const Cancelled&) {
      throw;
    } catch (const Error& failure) {
      fail("下载图片失败: {}", failure.what());
    }
  }();
  if (!response.ok()) fail("下载图片失败 (HTTP {})", response.status());
  // The announced length allows a refusal before the body is read. The same cap on `read_body`
  // covers what actually arrives, since the announcement may be absent or wrong.
  if (response.content_length() > kMaxImageBytes) fail("远端图片超过 16 MB 限制");
  try {
    return response.read_body(kMaxImageBytes);
  } catch (const HttpError& failure) {
    if (failure.kind() == HttpError::Kind::too_large) fail("远端图片超过 16 MB 限制");
    fail("读取图片字节失败: {}", failure.what());
  }
}

}  // namespace

std::optional<std::string> sniff_image_extension(std::string_view bytes) {
  if (bytes.starts_with(kPngSignature)) return "png";
  if (bytes.starts_with("\xFF\xD8\xFF")) return "jpg";
  // RIFF is a container that other formats such as WAV use too, so the tag at bytes 8 to 11 has to
  // decide. The length test comes first because `substr(8)` throws on a shorter view.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "webp";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
  return std::nullopt;
}

std::string image_mime(std::string_view extension) {
  // Only "jpg" differs from its MIME subtype; the other extensions are used as they are.
  return extension == "jpg" ? "image/jpeg" : fmt::format("image/{}", extension);
}

void save_image_capped(const Path& path, std::string_view bytes) {
  if (bytes.empty()) fail("返回的图片内容为空");
  if (bytes.size() > kMaxImageBytes) fail("图片体积超过 {} MB 限制", kMaxImageBytes / (1024 * 1024));
  if (path.has_parent_path()) attempt("创建 assets 目录失败: ", [&] { create_dirs(path.parent_path()); });
  attempt("写入图片文件失败: ", [&] { fs::write_file_atomic(path, bytes); });
}

std::string download_image_https(const HttpClient& client, std::string_view address) {
  if (!address.starts_with("https://")) fail("出于安全策略仅允许下载 HTTPS 图片链接");
  return fetch_capped(client, address);
}

// Letters are lowercased, and a run of "-", spaces and dots becomes one "-": "My Fig. 1" gives
// "my-fig-1". Other characters, such as Chinese ones, are dropped without a separator, so a purely
// Chinese name ends up as the fallback.
std::string slugify_image_name(std::string_view name, std::string_view fallback) {
  constexpr size_t kMaxStem = 56;
  std::string stem;
  bool after_separator = false;
  for (const char c : trim(name)) {
    if (stem.size() >= kMaxStem) break;
    if (is_ascii_alnum(c) || c == '_') {
      stem += ascii_lower(c);
      after_separator = false;
    } else if (c == '-' || c == ' ' || c == '.') {
      if (!stem.empty() && !after_separator) stem += '-';
      after_separator = true;
    }
  }
  // Cutting at 56 can leave a separator at the end, so the trim comes after the loop.
  stem = std::string(trim(stem, "-_"));
  return stem.empty() ? std::string(fallback) : stem;
}

// An empty text still counts as found; only values of another type are passed over.
std::optional<std::string> first_text(std::initializer_list<std::reference_wrapper<const Json>> values) {
  for (const Json& value : values) {
    if (value.is_string()) return value.text();
  }
  return std::nullopt;
}

std::optional<std::string> read_media_secret(const std::string& account) {
  const auto secret = if_possible([&] { return read_secret(account); });
  // There are two layers to unwrap: the outer one is empty when reading failed, the inner one when
  // no secret is stored.
  if (!secret || !*secret || is_blank(**secret)) return std::nullopt;
  return **secret;
}

}  // namespace orvanta::media
