// What every image feature shares: recognising a picture by its first bytes, the size cap, the capped save, the
// HTTPS-only download and the file stems that pictures are stored under.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"
#include "platform/http.h"

namespace orvanta::media {

/// Exactly this many bytes are still accepted.
inline constexpr size_t kMaxImageBytes = 16 * 1024 * 1024;

/// "png", "jpg", "webp" or "gif"; nothing for anything else.
std::optional<std::string> sniff_image_extension(std::string_view bytes);
/// "image/png" and so on, for an extension of `sniff_image_extension`.
std::string image_mime(std::string_view extension);

/// Refuses nothing and too much, and creates the missing folders above `path`.
void save_image_capped(const Path& path, std::string_view bytes);

/// Downloads a picture from an address that a service handed over: HTTPS only, never from this machine's network,
/// and never more than the cap.
std::string download_image_https(const HttpClient& client, std::string_view address);

/// A file stem of at most 56 ASCII letters, digits, "_" and "-"; `fallback` when nothing of the name is left.
std::string slugify_image_name(std::string_view name, std::string_view fallback);

/// The first of the members of a service's answer that is a text.
std::optional<std::string> first_text(std::initializer_list<std::reference_wrapper<const Json>> values);

/// The stored secret of a media account, untrimmed; nothing when it is missing, blank or cannot be read.
std::optional<std::string> read_media_secret(const std::string& account);

}  // namespace orvanta::media
