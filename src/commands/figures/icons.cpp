/*
 * Finds scientific icons in a built-in set and an online repository index, ranks them in one list
 * and can save the best as SVG files. A request is normalised first; both sources then add scored
 * hits to the same vector, which is sorted and cut to the limit before anything is downloaded.
 * Saving adds the stored path to each hit's entry, so it has to run before the entries are moved
 * into the result. The online index is held in a process-wide cache behind a mutex, and an index
 * error leaves the built-in results usable.
 */
#include "commands/figures/icons.h"

#include <mutex>

#include "base/clock.h"
#include "base/deployment.h"
#include "base/files.h"
#include "commands/figures/arguments.h"
#include "commands/figures/export.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "platform/http.h"

namespace orvanta::figures {
namespace {

constexpr char kUserAgent[] = "Orvanta-Zelmar-Workstation/0.1";
constexpr Duration kIndexTimeout = 8s;
constexpr Duration kDownloadTimeout = 10s;
constexpr Duration kIndexLifetime = 1800s;
constexpr size_t kMaxIconBytes = 2 * 1024 * 1024;
constexpr size_t kMaxIndexBytes = 64 * 1024 * 1024;
// The limits bound the list of results; the last number bounds how many icons a download without
// an id may save.
constexpr size_t kDefaultLimit = 10, kMaxLimit = 24, kDownloadsWithoutId = 3;
constexpr char kIconsFolder[] = "figures/icons";
constexpr char kAttributionHeading[] = "# Scientific Vector Icons License Log\n\n";
constexpr char kHint[] =
    "下载后的 figures/icons/*.svg（或内置 icon_id）可直接传给 nerith_compose_labeled_figure 的 icons 字段，或在 "
    "tamsel-diagram 纯矢量 SVG 中嵌入。";
// Doubles as the licence filter: an icon whose folder is not listed here never enters the index.
// Keys must be lower case, since the folder name is lowered before the lookup.
constexpr std::pair<std::string_view, std::string_view> kLicenceFolders[] = {
    {"cc0", "CC0-1.0"}, {"cc-0", "CC0-1.0"},     {"mit", "MIT"},
    {"bsd", "BSD"},     {"bsd-3-clause", "BSD"}, {"bsd-2-clause", "BSD"}};

// The path is the one inside the repository, kept whole because the download address is built from
// it.
struct OnlineIcon {
  std::string id;
  std::string name;
  std::string license;
  std::string category;
  std::string author;
  std::string path;
};

/// Shared by every workspace; a failed fetch leaves it as it was.
struct IndexCache {
  // Guards both fields below; the time has a meaning only once icons are set.
  std::mutex mutex;
  std::optional<std::vector<OnlineIcon>> icons;
  Clock::time_point fetched_at;
};

IndexCache& index_cache() {
  // A function-local static is built on first use, and the language makes that safe across
  // threads.
  static IndexCache cache;
  return cache;
}

// The category is stored in lower case for matching, while the download id keeps its spelling and
// is compared without regard to case.
struct SearchRequest {
  std::string query;
  std::vector<std::string> tokens;
  std::optional<std::string> category;
  size_t limit;
  bool include_online;
  bool download;
  std::optional<std::string> download_id;
};

// An empty url marks a built-in icon, whose drawing is the view beside it; an online hit has the
// url and an empty view. The built-in text must outlive the hit.
struct IconHit {
  Json entry;
  uint64_t score;
  std::string_view builtin_svg;
  std::string url;
};

// "T-cell DNA" gives "cell" and "dna": the hyphen separates, and single characters are dropped
// because they would match nearly everything. Bytes outside ASCII separate too, so a query without
// Latin letters or digits yields no tokens.
std::vector<std::string> query_tokens(std::string_view query) {
  std::vector<std::string> tokens;
  std::string current;
  const auto flush = [&] {
    if (current.size() > 1) tokens.push_back(current);
    current.clear();
  };
  for (const char c : ascii_lower(query)) {
    if (is_ascii_alnum(c) || c == '_') {
      current += c;
    } else {
      flush();
    }
  }
  // The last word has no separator after it to push it out.
  flush();
  return tokens;
}

// Without tokens every text scores 1, which lets an empty query list the whole built-in set.
// Otherwise the tokens add up: "cell" and "membrane" both found inside a longer text give 4, one
// of them gives 2.
uint64_t icon_match_score(std::string_view text, const std::vector<std::string>& tokens) {
  if (tokens.empty()) return 1;
  const std::string lowered = ascii_lower(text);
  uint64_t score = 0;
  for (const std::string& token : tokens) score += lowered == token ? 6 : contains(lowered, token) ? 2 : 0;
  return score;
}

SearchRequest read_request(const Json& arguments) {
  SearchRequest request{.query = trimmed(arguments["query"].as_string().value_or(""))};
  request.tokens = query_tokens(request.query);
  if (const auto category = text_argument(arguments, "category")) request.category = ascii_lower(*category);
  const auto limit = count_argument(arguments, "limit");
  // A limit of 0 becomes 1 and 100 becomes 24; without one the list holds up to 10.
  request.limit = limit ? std::clamp<uint64_t>(*limit, 1, kMaxLimit) : kDefaultLimit;
  // Only an explicit false turns the online search off; a missing value leaves it on.
  request.include_online = arguments["include_online"] != Json(false);
  request.download = flag_argument(arguments, "download");
  request.download_id = text_argument(arguments, "download_id");
  return request;
}

// A substring is enough: the filter "cell" accepts "Cell membrane".
bool passes_category(const SearchRequest& request, std::string_view category) {
  return !request.category || contains(ascii_lower(category), *request.category);
}

// A requested id outranks ordinary word matches, so it survives the cut to the limit before
// saving. Other icons still get their text score and may stay in the list.
uint64_t score_of(const SearchRequest& request, std::string_view id, std::string_view text) {
  if (request.download_id && equals_ignore_ascii_case(id, *request.download_id)) return 100;
  return icon_match_score(text, request.tokens);
}

void add_builtin_hits(const SearchRequest& request, std::vector<IconHit>& hits) {
  for (const BuiltinIcon& icon : builtin_icons()) {
    if (!passes_category(request, icon.category)) continue;
    const std::string text = fmt::format("{} {} {} {}", icon.id, icon.name, icon.category, icon.keywords);
    // With the bonus, one matching word gives a built-in icon 3 against 2 online, yet two matching
    // words online still win with 4. Zero is tested before the bonus, or each icon would count as
    // a hit.
    const uint64_t score = score_of(request, icon.id, text);
    if (score == 0) continue;
    // The bonus puts our own icons first among equals: they never need the network.
    hits.push_back({Json::object({{"author", "Velmora Zelmar Builtin"},
                                  {"category", icon.category},
                                  {"id", icon.id},
                                  {"license", "CC0-1.0"},
                                  {"name", icon.name},
                                  {"source", "builtin-offline"}}),
                    score + 1, icon.svg, ""});
  }
}

HttpRequest icon_request(std::string url, Duration timeout, std::stop_token stop) {
  return {.url = std::move(url), .headers = {{"User-Agent", kUserAgent}}, .total_timeout = timeout, .stop = stop};
}

std::string raw_file_url(std::string_view path) {
  return fmt::format("https://{}/{}/{}/main/{}", deployment::kGitHubRawHost, deployment::kIconRepositoryOwner,
                     deployment::kIconRepository, path);
}

// Reads licence, category, author and file from the folders below the prefix.
// "static/icons/mit/Cell_membrane/author/ion-channel.svg" gives licence MIT, category "Cell
// membrane", name "ion channel" and id "bioicons_ion-channel". Paths with another shape or licence
// give nothing.
std::optional<OnlineIcon> index_entry(std::string_view path) {
  const auto rest = strip_prefix(path, "static/icons/");
  if (!rest || !ascii_lower(*rest).ends_with(".svg")) return std::nullopt;
  const std::vector<std::string_view> pieces = split(*rest, "/");
  if (pieces.size() < 4) return std::nullopt;
  const auto license = look_up(kLicenceFolders, ascii_lower(trim(pieces[0])));
  const std::string_view file = pieces.back();
  if (!license || !(file.ends_with(".svg") || file.ends_with(".SVG"))) return std::nullopt;
  // The check above has settled that the last four bytes are the extension.
  const std::string stem(file.substr(0, file.size() - 4));
  return OnlineIcon{.id = "bioicons_" + ascii_lower(sanitize_output_name(stem, "icon")),
                    .name = replace_all(replace_all(stem, "_", " "), "-", " "),
                    .license = std::string(*license),
                    .category = replace_all(pieces[1], "_", " "),
                    .author = std::string(pieces[2]),
                    .path = std::string(path)};
}

std::vector<OnlineIcon> parse_index(std::string_view body) {
  const Json listing = attempt("解析 Bioicons 索引失败: ", [&] { return Json::parse(body); });
  std::vector<OnlineIcon> icons;
  // Text that is not JSON raises an error, whereas JSON without a tree array gives an empty list.
  if (!listing["tree"].is_array()) return icons;
  for (const Json& item : listing["tree"].items()) {
    if (!item["path"].is_string()) continue;
    if (auto icon = index_entry(item["path"].text())) icons.push_back(std::move(*icon));
  }
  return icons;
}

std::vector<OnlineIcon> fetch_index(std::stop_token stop) {
  // The recursive listing brings every path in one request, so no folder has to be asked for
  // separately.
  const std::string url =
      fmt::format("https://{}/repos/{}/{}/git/trees/main?recursive=1", deployment::kIconIndexApiHost,
                  deployment::kIconRepositoryOwner, deployment::kIconRepository);
  HttpResponse response =
      attempt("拉取 Bioicons 目录失败: ", [&] { return HttpClient().send(icon_request(url, kIndexTimeout, stop)); });
  // Checked before the body is read, so an error answer is never parsed as an index.
  if (!response.ok()) fail("Bioicons GitHub API 返回状态 {}", response.status_text());
  const std::string body = attempt("拉取 Bioicons 目录失败: ", [&] { return response.read_body(kMaxIndexBytes); });
  return parse_index(body);
}

/// The cached index while it is fresh; the lock is never held across the request, so two calls may both fetch.
std::vector<OnlineIcon> online_index(std::stop_token stop) {
  IndexCache& cache = index_cache();
  {
    const std::lock_guard lock(cache.mutex);
    // The copy is made while the lock is held, so another call cannot replace the vector halfway
    // through.
    if (cache.icons && Clock::now() - cache.fetched_at < kIndexLifetime) return *cache.icons;
  }
  std::vector<OnlineIcon> icons = fetch_index(stop);
  const std::lock_guard lock(cache.mutex);
  cache.icons = icons;
  // Taken after the fetch, so the thirty minutes count from the arrival of the index and not from
  // the request.
  cache.fetched_at = Clock::now();
  return icons;
}

/// Index troubles become the returned note; the built-in hits stand either way.
Json add_online_hits(const SearchRequest& request, std::vector<IconHit>& hits, std::stop_token stop) {
  // With neither a token nor an id, every icon in the index would score 1 and flood the list, so
  // the request is skipped. A null note stands for both a skipped and a successful search.
  if (!request.include_online || (request.tokens.empty() && !request.download_id)) return nullptr;
  std::vector<OnlineIcon> index;
  try {
    index = online_index(stop);
  } catch (const Cancelled&) {
    // Cancellation must end the whole call; it is caught ahead of the general error so that it
    // does not turn into a note.
    throw;
  } catch (const Error& error) {
    return fmt::format("Bioicons 在线索引暂不可用（已返回离线 CC0 图标）: {}", error.what());
  }
  for (const OnlineIcon& icon : index) {
    if (!passes_category(request, icon.category)) continue;
    // The author is part of the searched text here, so a query can also find icons by their maker.
    const uint64_t score =
        score_of(request, icon.id, fmt::format("{} {} {} {}", icon.id, icon.name, icon.category, icon.author));
    if (score == 0) continue;
    const std::string url = raw_file_url(icon.path);
    hits.push_back({Json::object({{"author", icon.author},
                                  {"category", icon.category},
                                  {"id", icon.id},
                                  {"license", icon.license},
                                  {"name", icon.name},
                                  {"source", "bioicons"},
                                  {"url", url}}),
                    score, "", url});
  }
  return nullptr;
}

std::optional<std::string> icon_content(const IconHit& hit, const HttpClient& client, std::stop_token stop) {
  if (hit.url.empty()) return std::string(hit.builtin_svg);
  // A refused or failed download gives an empty result instead of an error, so one bad icon does
  // not cost the others. The final step folds the nested optional into one.
  return if_possible([&]() -> std::optional<std::string> {
           HttpResponse response = client.send(icon_request(hit.url, kDownloadTimeout, stop));
           if (!response.ok()) return std::nullopt;
           // One byte more than the limit is asked for, to tell a body of exactly 2 MiB, which is
           // accepted, from a longer one. The search for "<svg" then turns away answers that are
           // not drawings, such as an HTML page.
           std::string body = response.read_body(kMaxIconBytes + 1);
           if (body.size() > kMaxIconBytes || !contains(body, "<svg")) return std::nullopt;
           return body;
         })
      .value_or(std::nullopt);
}

std::string attribution_line(const IconHit& hit, const std::string& path) {
  const auto field = [&](std::string_view key, std::string_view fallback) {
    return hit.entry[key].as_string().value_or(std::string(fallback));
  };
  // An icon without a name is listed under its id.
  return fmt::format("- `{}` — {} | Source: {} | Author: {} | License: {}", path, field("name", field("id", "")),
                     field("source", "unknown"), field("author", "unknown"), field("license", "CC0-1.0"));
}

/// A log that exists is only ever added to, whatever its encoding; a fresh one starts when there is none.
void log_attribution(const Path& workspace, const std::vector<std::string>& lines) {
  const Path file = workspace / kIconsFolder / "ATTRIBUTION.md";
  std::optional<std::string> log;
  if (!path_exists(file))
    log = kAttributionHeading;
  else
    log = if_possible([&] { return read_bytes(file); });
  if (!log) return;
  for (const std::string& line : lines) {
    // Saving the same icon again produces the same line, which is not added twice.
    if (!contains(*log, line)) *log += line + "\n";
  }
  if_possible([&] { fs::write_file_atomic(file, *log); });
}

Json save_icons(const Path& workspace, const SearchRequest& request, std::vector<IconHit>& hits, std::stop_token stop) {
  Json downloaded = Json::array();
  // An id is enough to ask for a download, even without the flag.
  if (!(request.download || request.download_id) || hits.empty()) return downloaded;
  attempt("创建 figures/icons/ 失败: ", [&] { create_dirs(workspace / kIconsFolder); });
  const HttpClient client;
  std::vector<std::string> lines;
  for (IconHit& hit : hits) {
    const std::string id = hit.entry["id"].text();
    // With an id, only hits bearing it are saved. Without one the count is of icons already saved,
    // not tried: if the second of four hits fails, the first, third and fourth are stored.
    if (request.download_id ? !equals_ignore_ascii_case(id, *request.download_id)
                            : lines.size() >= kDownloadsWithoutId) {
      continue;
    }
    const auto content = icon_content(hit, client, stop);
    if (!content) continue;
    const std::string path = fmt::format("{}/{}.svg", kIconsFolder, sanitize_output_name(id, "icon"));
    // Unlike a failed download, a failed write ends the search with an error.
    attempt(fmt::format("写入 {} 失败: ", path), [&] { fs::write_file_atomic(workspace / path, *content); });
    // Lets the caller see in the icon list itself which hits are now on disk.
    hit.entry.set("saved_path", path);
    downloaded.push_back(path);
    lines.push_back(attribution_line(hit, path));
  }
  if (!lines.empty()) log_attribution(workspace, lines);
  return downloaded;
}

}  // namespace

Json search_sci_icons(const std::string& workspace_dir, const Json& arguments, std::stop_token stop) {
  const Path workspace = fs::resolve_path_within_root(workspace_dir, workspace_dir);
  const SearchRequest request = read_request(arguments);
  std::vector<IconHit> hits;
  add_builtin_hits(request, hits);
  Json online_note = add_online_hits(request, hits, stop);
  // Highest score first; equal scores keep the order of insertion, which puts built-in hits ahead
  // of online ones.
  std::ranges::stable_sort(hits, std::greater{}, &IconHit::score);
  // Cut before saving, so that only icons shown in the result can be downloaded.
  if (hits.size() > request.limit) hits.resize(request.limit);
  Json downloaded = save_icons(workspace, request, hits, stop);

  Json icons = Json::array();
  // Leaves the hits without their entries, so nothing may read them after this loop.
  for (IconHit& hit : hits) icons.push_back(std::move(hit.entry));
  return Json::object({{"count", icons.items().size()},
                       {"downloaded_paths", std::move(downloaded)},
                       {"hint", kHint},
                       {"icons", std::move(icons)},
                       {"license_policy", "CC0-1.0 / MIT / BSD only (commercial-safe)"},
                       {"online_note", std::move(online_note)},
                       {"query", request.query}});
}

}  // namespace orvanta::figures
