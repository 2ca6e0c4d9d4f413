/*
 * Searches one of three photo services and either lists the finds or downloads one of them. The
 * arguments choose the provider, a single search request goes out, and the service's JSON is
 * turned into StockCandidate values, the common shape that listing and download share. Nothing is
 * kept between calls: a download repeats the search and applies its index to the new answer. The
 * order of the candidates must therefore come out the same for the same answer.
 */
#include "commands/media/stock.h"

#include "base/deployment.h"
#include "base/environment.h"
#include "base/text.h"
#include "base/url.h"
#include "commands/fs/deck_dir.h"
#include "commands/media/deck.h"
#include "commands/media/images.h"
#include "commands/media/settings.h"

namespace orvanta::media {
namespace {

constexpr Duration kSearchTimeout = 20s;
constexpr size_t kWikimediaCount = 8;
/// The services page their answers; this is the one page asked for.
constexpr size_t kPhotoServiceCount = 6;
constexpr size_t kListedCandidates = 6;
// Least size in pixels of a Wikimedia original; the photos of the other two services are not
// measured against it.
constexpr uint64_t kMinWidth = 600;
constexpr uint64_t kMinHeight = 320;
// Commons also holds SVG, PDF, audio and video files, which a search can return and a deck image
// cannot use.
constexpr std::string_view kWikimediaMimes[] = {"image/png", "image/jpeg", "image/webp"};

// A find in the form shared by the providers. Width and height are what the service states for the
// photo, while url may lead to a scaled rendition of it.
struct StockCandidate {
  std::string title;
  std::string license;
  std::string author;
  std::string description;
  std::string url;
  std::string source_url;
  std::string provider;
  uint64_t width = 0;
  uint64_t height = 0;
};

enum class Provider { wikimedia, unsplash, pexels };

struct StockArgs {
  std::string deck;
  std::string query;
  std::string source;
  std::optional<std::string> output_name;
  // Counts from 1; 0 asks for the list only.
  size_t download_index = 0;
};

std::string text_or(const Json& value, std::string_view fallback) {
  return value.as_string().value_or(std::string(fallback));
}

std::string first(std::string_view text, size_t count) { return std::string(first_chars(text, count)); }

StockArgs read_stock_args(const Json& args) {
  StockArgs read{.deck = fs::normalize_deck_dir(args["deck_dir"].as_string().value_or(""))};
  read.query = trimmed(args["query"].as_string().value_or(""));
  if (read.query.empty()) fail("缺少必填参数 query（建议使用英文关键词，如 'LIGO observatory gravitational wave'）");
  read.source = ascii_lower(trim(args["source"].as_string().value_or("wikimedia")));
  // A blank name counts as none, so it does not trigger the download that a real name does.
  read.output_name = non_blank(args["output_name"].as_string());
  if (read.output_name) read.output_name = trimmed(*read.output_name);
  const auto index = args["download_index"].is_integer() ? args["download_index"].as_uint() : std::nullopt;
  // A name without an index means the first find: output_name "aurora" alone gives 1, neither
  // argument gives 0. An explicit index wins over this, so 0 together with a name still only
  // lists.
  read.download_index = index ? static_cast<size_t>(*index) : (read.output_name ? 1 : 0);
  return read;
}

// Expects lower case, as read_stock_args delivers it. An unknown source falls back to Wikimedia,
// which needs no key, while the answer still echoes the source as it was given.
Provider provider_of(std::string_view source) {
  if (source == "unsplash") return Provider::unsplash;
  if (source == "pexels") return Provider::pexels;
  return Provider::wikimedia;
}

std::string_view provider_name(Provider provider) {
  switch (provider) {
    case Provider::unsplash:
      return "Unsplash";
    case Provider::pexels:
      return "Pexels";
    case Provider::wikimedia:
      break;
  }
  return "Wikimedia Commons";
}

// The environment variable wins over the credential store, and having neither is an error. Call it
// for Unsplash or Pexels only: any other provider would be treated as Pexels.
std::string service_key(Provider provider) {
  const bool unsplash = provider == Provider::unsplash;
  if (const auto key = non_blank(environment_variable(unsplash ? "UNSPLASH_ACCESS_KEY" : "PEXELS_API_KEY"))) {
    return trimmed(*key);
  }
  if (const auto key = read_media_secret(unsplash ? kUnsplashKeyAccount : kPexelsKeyAccount)) return trimmed(*key);
  if (unsplash)
    fail("尚未配置 Unsplash Access Key（可在「模型配置 → 生图与素材」填写，或改用 source='wikimedia' 免 Key 检索）");
  fail("尚未配置 Pexels API Key（可在「模型配置 → 生图与素材」填写，或改用 source='wikimedia' 免 Key 检索）");
}

HttpRequest search_request(Provider provider, const std::string& query) {
  HttpRequest request{.headers = {{"User-Agent", std::string(deployment::kImageUserAgent)}},
                      .total_timeout = kSearchTimeout};
  const std::string count = std::to_string(kPhotoServiceCount);
  switch (provider) {
    case Provider::wikimedia:
      // Namespace 6 holds the file pages. iiurlwidth makes the answer carry a thumburl scaled to
      // 1600 pixels besides the original's url, and extmetadata brings the licence, artist and
      // description that the credit needs.
      request.url = with_query(fmt::format("https://{}/w/api.php", deployment::kWikimediaCommonsHost),
                               {{"action", "query"},
                                {"generator", "search"},
                                {"gsrnamespace", "6"},
                                {"gsrsearch", query},
                                {"gsrlimit", std::to_string(kWikimediaCount)},
                                {"prop", "imageinfo"},
                                {"iiprop", "url|size|mime|extmetadata"},
                                {"iiurlwidth", "1600"},
                                {"format", "json"}});
      break;
    case Provider::unsplash:
      request.url = with_query(fmt::format("https://{}/search/photos", deployment::kUnsplashApiHost),
                               {{"query", query}, {"orientation", "landscape"}, {"per_page", count}});
      request.headers.emplace_back("Authorization", fmt::format("Client-ID {}", service_key(provider)));
      break;
    case Provider::pexels:
      request.url = with_query(fmt::format("https://{}/v1/search", deployment::kPexelsApiHost),
                               {{"query", query}, {"orientation", "landscape"}, {"per_page", count}});
      // Pexels takes the bare key, without a scheme word such as Unsplash's Client-ID.
      request.headers.emplace_back("Authorization", service_key(provider));
      break;
  }
  return request;
}

Json search(const HttpClient& client, Provider provider, const std::string& query) {
  const std::string_view name = provider_name(provider);
  // Built outside attempt, so the message about a missing key reaches the user without the "search
  // failed" prefix, and before anything is sent.
  HttpRequest request = search_request(provider, query);
  HttpResponse response = attempt(fmt::format("{} 检索失败: ", name), [&] { return client.send(std::move(request)); });
  if (!response.ok()) fail("{} 返回 HTTP {}", name, response.status_text());
  // The status is checked first, so the body of a failed answer is not read here. The limit of 16
  // << 20 bytes is 16 MiB.
  const std::string body = attempt(fmt::format("{} 检索失败: ", name), [&] { return response.read_body(16 << 20); });
  try {
    return Json::parse(body);
  } catch (const Error& cause) {
    // Only Wikimedia's parse errors get a prefix; those of the other services go on unchanged.
    if (provider == Provider::wikimedia) fail("解析 Wikimedia 响应失败: {}", cause.what());
    throw;
  }
}

// Gives nothing for a file of another type, one that is too small, or one without an https
// address. A missing size reads as 0 and so fails the minimum.
std::optional<StockCandidate> wikimedia_candidate(const Json& page) {
  const Json& info = page["imageinfo"][0];
  const Json& meta = info["extmetadata"];
  // The scaled thumbnail is preferred for the download, with the original as fallback, but width
  // and height describe the original.
  StockCandidate photo{.url = first_text({info["thumburl"], info["url"]}).value_or(""),
                       .width = info["width"].as_uint().value_or(0),
                       .height = info["height"].as_uint().value_or(0)};
  const std::string mime = info["mime"].as_string().value_or("");
  // Both sides must reach their minimum: 1200 by 300 is dropped for its height, although it is
  // wide enough.
  if (!is_one_of(mime, kWikimediaMimes) || photo.width < kMinWidth || photo.height < kMinHeight ||
      !photo.url.starts_with("https://")) {
    return std::nullopt;
  }
  photo.title = std::string(without_leading(text_or(page["title"], "image"), "File:"));
  photo.license = strip_markup(text_or(meta["LicenseShortName"]["value"], "Wikimedia Commons"));
  // Commons delivers these fields as HTML. The markup goes before the text is cut, as a cut inside
  // a tag would leave a broken piece of it and count its letters towards the 80.
  photo.author = first(strip_markup(text_or(meta["Artist"]["value"], "Unknown")), 80);
  photo.description = first(strip_markup(text_or(meta["ImageDescription"]["value"], "")), 140);
  photo.source_url = text_or(info["descriptionurl"], fmt::format("https://{}", deployment::kWikimediaCommonsHost));
  photo.provider = "Wikimedia Commons";
  return photo;
}

std::vector<StockCandidate> wikimedia_candidates(const Json& answer) {
  const Json& pages = answer["query"]["pages"];
  // An answer without hits has no pages object; that is an empty result, not an error.
  if (!pages.is_object()) return {};
  std::vector<const Json::Member*> members;
  for (const Json::Member& member : pages.members()) members.push_back(&member);
  // The keys are page ids compared as text, so "10" comes before "9". The order has no meaning of
  // its own, but it is fixed, and the stable sort below keeps it for equal photos.
  std::ranges::sort(members, {}, [](const Json::Member* member) { return member->first; });
  std::vector<StockCandidate> photos;
  for (const Json::Member* member : members) {
    if (auto photo = wikimedia_candidate(member->second)) photos.push_back(std::move(*photo));
  }
  // Landscape and square photos come first, then the wider ones: 1600x900, 800x600, 2000x3000. The
  // portrait is last despite its width.
  std::ranges::stable_sort(photos, [](const StockCandidate& a, const StockCandidate& b) {
    const bool a_wide = a.width >= a.height;
    const bool b_wide = b.width >= b.height;
    return a_wide != b_wide ? a_wide : a.width > b.width;
  });
  return photos;
}

// The title falls back from the alt text to the description and then to a fixed one, whereas the
// description uses the alt text alone. A missing size becomes 1600x900 and does not cost the photo
// its place; a missing address becomes empty and is dropped by candidates_of.
StockCandidate unsplash_candidate(const Json& photo) {
  const auto alt = photo["alt_description"].as_string();
  return {.title = first(first_text({photo["alt_description"], photo["description"]}).value_or("Unsplash photo"), 80),
          .license = "Unsplash License",
          .author = text_or(photo["user"]["name"], "Photographer"),
          .description = first(alt.value_or(""), 120),
          .url = text_or(photo["urls"]["regular"], ""),
          .source_url = text_or(photo["links"]["html"], deployment::kUnsplashHome),
          .provider = "Unsplash",
          .width = photo["width"].as_uint().value_or(1600),
          .height = photo["height"].as_uint().value_or(900)};
}

// Pexels has one text for a photo, so alt serves as title, cut to 80, and as description, cut to
// 120. The large2x rendition is taken before large.
StockCandidate pexels_candidate(const Json& photo) {
  const auto alt = photo["alt"].as_string();
  return {.title = first(alt.value_or("Pexels photo"), 80),
          .license = "Pexels License",
          .author = text_or(photo["photographer"], "Photographer"),
          .description = first(alt.value_or(""), 120),
          .url = first_text({photo["src"]["large2x"], photo["src"]["large"]}).value_or(""),
          .source_url = text_or(photo["url"], deployment::kPexelsHome),
          .provider = "Pexels",
          .width = photo["width"].as_uint().value_or(1600),
          .height = photo["height"].as_uint().value_or(900)};
}

// Wikimedia's finds arrive filtered and sorted. For the other two only the https check is made
// here, and the service's own order stays.
std::vector<StockCandidate> candidates_of(Provider provider, const Json& answer) {
  if (provider == Provider::wikimedia) return wikimedia_candidates(answer);
  const bool unsplash = provider == Provider::unsplash;
  std::vector<StockCandidate> photos;
  for (const Json& item : answer[unsplash ? "results" : "photos"].items()) {
    StockCandidate photo = unsplash ? unsplash_candidate(item) : pexels_candidate(item);
    if (photo.url.starts_with("https://")) photos.push_back(std::move(photo));
  }
  return photos;
}

Json listed(const std::vector<StockCandidate>& photos) {
  Json list = Json::array();
  for (size_t i = 0; i < photos.size() && i < kListedCandidates; ++i) {
    const StockCandidate& photo = photos[i];
    // Numbered from 1, because the caller passes this number back as download_index.
    list.push_back(Json::object({{"index", i + 1},
                                 {"title", photo.title},
                                 {"width", photo.width},
                                 {"height", photo.height},
                                 {"license", photo.license},
                                 {"author", photo.author},
                                 {"description", photo.description},
                                 {"source_url", photo.source_url}}));
  }
  return list;
}

Json download(const HttpClient& client, const Path& root, const StockArgs& args, const StockCandidate& photo) {
  const std::string bytes = download_image_https(client, photo.url);
  // The type is read from the bytes, not from the address or the service's word, and before
  // anything is placed in the deck. An error page sent in place of a picture is thus refused.
  const auto extension = sniff_image_extension(bytes);
  if (!extension) fail("下载的文件不是有效的 PNG/JPEG/WEBP 图片");
  const std::string name = slugify_image_name(args.output_name.value_or(photo.title), "stock-photo");
  const PlacedImage placed = place_deck_image(root, args.deck, name, *extension, bytes);
  // Width and height repeat the search answer and are not measured on the file. With the default
  // author a Pexels photo is credited as "Image: Photographer / Pexels (Pexels License)".
  return Json::object(
      {{"status", "downloaded"},
       {"saved_path", placed.saved_path},
       {"images_src", placed.images_src},
       {"html_src", placed.html_src},
       {"html_single_file_src", placed.html_single_file_src},
       {"size_bytes", placed.size_bytes},
       {"width", photo.width},
       {"height", photo.height},
       {"license", photo.license},
       {"author", photo.author},
       {"source_url", photo.source_url},
       {"attribution", fmt::format("Image: {} / {} ({})", photo.author, photo.provider, photo.license)}});
}

}  // namespace

std::string fetch_stock_image(const Path& root, const Json& args) {
  const StockArgs read = read_stock_args(args);
  const Provider provider = provider_of(read.source);
  const HttpClient client;
  const std::vector<StockCandidate> photos = candidates_of(provider, search(client, provider, read.query));
  // Finding nothing is a normal answer with a hint to retry, so it comes before the index check,
  // which would otherwise report any index as out of range.
  if (photos.empty()) {
    return Json::object({{"status", "no_results"},
                         {"source", read.source},
                         {"query", read.query},
                         {"hint", "未找到高分辨率横屏图片，建议换更宽泛的英文关键词重试。"}})
        .dump_pretty();
  }
  if (read.download_index == 0) {
    return Json::object({{"status", "candidates"},
                         {"source", read.source},
                         {"query", read.query},
                         {"candidates", listed(photos)},
                         {"hint", "再次调用并传入 download_index (1..N) 与 output_name 即可直接下载到 assets/ 目录。"}})
        .dump_pretty();
  }
  // The bound is the number of finds, not of listed ones: with 8 from Wikimedia, 7 and 8 are
  // accepted although the list ends at 6. Index 0 has returned above, so the subtraction below
  // cannot wrap.
  if (read.download_index > photos.size()) {
    fail("download_index={} 超出候选数量 ({})", read.download_index, photos.size());
  }
  Json answer = download(client, root, read, photos[read.download_index - 1]);
  answer.set("candidates", listed(photos));
  return answer.dump_pretty();
}

// Each ">" leaves a space, so that "sun<br>moon" becomes "sun moon" and not "sunmoon". This also
// holds for a ">" outside a tag, while a "<" that is not closed drops the rest of the text.
// Entities such as "&amp;" stay as they are.
std::string strip_markup(std::string_view text) {
  std::string plain;
  bool in_tag = false;
  for (const char c : text) {
    if (c == '>') {
      in_tag = false;
      plain += ' ';
    } else if (c == '<') {
      in_tag = true;
    } else if (!in_tag) {
      plain += c;
    }
  }
  return collapse_whitespace(plain);
}

}  // namespace orvanta::media
