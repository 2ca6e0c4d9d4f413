/*
 * Tells a body's content type and cuts the path out of a request's address. `content_type_of` asks
 * the leading bytes first and the path's extension second, with HTML as the last resort.
 */
#include "shell/web/response.h"

#include "base/text.h"

namespace orvanta {
namespace {

using namespace std::string_view_literals;

// `offset` skips bytes that vary or say too little: a WebP file has "RIFF" and a four-byte size
// before its "WEBPVP8" at offset 8.
struct Signature {
  std::string_view bytes;
  std::string_view type;
  size_t offset = 0;
};

// The first match wins. Signatures that contain a zero byte need the sv suffix, because a plain
// literal would be cut at the zero: "\0asm" would become empty and match every body.
constexpr Signature kSignatures[] = {
    {"%PDF", "application/pdf"},
    {"\x89PNG", "image/png"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"GIF8", "image/gif"},
    {"WEBPVP8", "image/webp", 8},
    {"ftypavif", "image/avif", 4},
    {"II*\0"sv, "image/tiff"},
    {"MM\0*"sv, "image/tiff"},
    {"\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    {"wOFF", "application/font-woff"},
    {"wOF2", "application/font-woff"},
    {"\0\1\0\0\0"sv, "application/font-sfnt"},
    {"OTTO\0"sv, "application/font-sfnt"},
    {"\0asm"sv, "application/wasm"},
    {"ftypisom", "video/mp4", 4},
    {"ftypmp4", "video/mp4", 4},
    {"\x1A\x45\xDF\xA3", "video/webm"},
    {"ID3\3", "audio/mpeg"},
    {"ID3\4", "audio/mpeg"},
    {"OggS\0"sv, "audio/ogg"},
    {"WAVEfmt ", "audio/x-wav", 8},
    {"PK\3\4", "application/zip"},
    {"\x1F\x8B\x08", "application/gzip"},
    {"%!PS", "application/postscript"},
    {"\177ELF", "application/x-executable"},
    {"<?xml", "text/xml"},
};

constexpr std::string_view kHtmlOpenings[] = {"<!doctype html", "<html", "<head", "<body", "<script", "<div"};

constexpr std::pair<std::string_view, std::string_view> kTypesByExtension[] = {
    {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"css", "text/css"},          {"less", "text/css"},
    {"sass", "text/css"},         {"styl", "text/css"},
    {"csv", "text/csv"},          {"ico", "image/vnd.microsoft.icon"},
    {"json", "application/json"}, {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},         {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},   {"svg", "image/svg+xml"},
    {"txt", "text/plain"},        {"wasm", "application/wasm"},
};

std::optional<std::string_view> type_by_content(std::string_view bytes) {
  for (const Signature& signature : kSignatures) {
    // Clamping the offset keeps `substr` from throwing on a short body. With 3 bytes and offset 8
    // the rest is empty, and no signature matches it.
    if (bytes.substr(std::min(signature.offset, bytes.size())).starts_with(signature.bytes)) return signature.type;
  }
  // HTML may start after blank space, and its tags in either case. Only the prefix counts, so
  // "<header>" passes as "<head".
  const std::string_view text = trim_start(bytes, " \t\r\n");
  for (std::string_view opening : kHtmlOpenings) {
    if (equals_ignore_ascii_case(text.substr(0, opening.size()), opening)) return "text/html";
  }
  // Two letters alone would also claim a text about BM25; the header's reserved bytes tell them apart.
  if (bytes.size() > 10 && bytes.starts_with("BM") && bytes.substr(6, 4) == "\0\0\0\0"sv) return "image/bmp";
  return std::nullopt;
}

std::string_view type_by_extension(std::string_view path) {
  // Without a dot, `rfind` gives npos and adding 1 wraps to 0, so the whole path is looked up.
  // "docs/about" is thus unknown and becomes HTML.
  const std::string_view extension = path.substr(path.rfind('.') + 1);
  for (const auto& [known, type] : kTypesByExtension) {
    if (known == extension) return type;
  }
  return "text/html";
}

}  // namespace

std::string_view request_path(std::string_view url) {
  const auto after_scheme = split_once(url.substr(0, url.find_first_of("?#")), "://");
  const auto after_host = after_scheme ? split_once(after_scheme->second, "/") : std::nullopt;
  return after_host ? after_host->second : "";
}

std::string content_type_of(std::string_view leading_bytes, std::string_view path) {
  // An SVG often opens with "<?xml", which the signatures would report as text/xml, so its
  // extension decides instead.
  const auto by_content = path.ends_with(".svg") ? std::nullopt : type_by_content(leading_bytes);
  return std::string(by_content.value_or(type_by_extension(path)));
}

}  // namespace orvanta
