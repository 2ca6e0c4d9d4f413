/*
 * Asks a gateway for its model list and sorts out the names that look able to draw. The address
 * and key come from the unsaved form through `resolve_input_gateway`; the endpoint and the
 * authentication header are derived from them, and the answer goes through `listing_of` to
 * `parse_model_list`. A request that cannot be sent, an error status and an unreadable JSON text
 * come back as a listing with `ok` false and a message, while a form without a usable address, a
 * cancellation or a failed read of a successful answer's body throws.
 */
#include "commands/media/models.h"

#include <set>

#include "base/deployment.h"
#include "base/text.h"
#include "commands/media/gateway.h"
#include "commands/media/images.h"

namespace orvanta::media {
namespace {

constexpr size_t kMaxModels = 500;
constexpr size_t kErrorExcerptChars = 180;
constexpr Duration kListTimeout = 20s;

constexpr std::string_view kExcludedWords[] = {"embedding", "rerank",     "whisper", "tts",
                                               "transcrib", "moderation", "speech"};
constexpr std::string_view kImageWords[] = {
    "image",  "imagen",  "flux",         "dall-e",           "dalle",  "ideogram",    "midjourney", "mj-",
    "sdxl",   "sd3",     "sd-3",         "stable-diffusion", "kolors", "recraft",     "seedream",   "jimeng",
    "wanx",   "cogview", "playground-v", "kandinsky",        "photon", "nano-banana", "hidream",    "kontext",
    "aurora", "janus",   "bagel"};

// An excluded word beats an image word: "gpt-image-1" passes, but a name with both "image" and
// "embedding" does not. Matching is by substring, so a short entry added to either list can also
// hit inside longer names.
bool names_an_image_model(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return !contains_any(lower, kExcludedWords) && contains_any(lower, kImageWords);
}

bool holds_text(const Json& list, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(list.items(), [&](const Json& item) {
    return item.is_string() && std::ranges::any_of(words, [&](std::string_view word) {
             return equals_ignore_ascii_case(item.text(), word);
           });
  });
}

// Catches models whose name gives nothing away, by the metadata that some gateways attach. It is
// asked independently of the name, so metadata can admit a model that `kExcludedWords` ruled out.
bool described_as_image_model(const Json& item) {
  if (holds_text(item["architecture"]["output_modalities"], {"image"})) return true;
  if (const auto sub_type = item["sub_type"].as_string(); sub_type && contains(ascii_lower(*sub_type), "image")) {
    return true;
  }
  if (const auto type = item["type"].as_string();
      type && (equals_ignore_ascii_case(*type, "image") || equals_ignore_ascii_case(*type, "text-to-image"))) {
    return true;
  }
  const auto name = item["name"].as_string();
  // "predict" alone does not say that a model draws, so the name must also contain "imagen".
  return holds_text(item["supportedGenerationMethods"], {"predict"}) && name && contains(ascii_lower(*name), "imagen");
}

// The pointer leads into `answer`, which must outlive its use. Null means that no known list shape
// was found, which is different from an empty list.
const Json::Array* listed_items(const Json& answer) {
  if (answer.is_array()) return &answer.items();
  if (answer["data"].is_array()) return &answer["data"].items();
  if (answer["models"].is_array()) return &answer["models"].items();
  return nullptr;
}

// Accepts a base address as well as a full request address: one ending in "/v1/chat/completions/"
// loses the slash, then the suffix, and ends in "/v1/models". An address that already ends in
// "/models" is kept.
std::string model_list_endpoint(std::string_view address) {
  const std::string base(trim_end(trim(address), "/"));
  if (base.ends_with("/models")) return base;
  std::string_view stem = base;
  if (const auto cut = strip_suffix(stem, "/images/generations")) {
    stem = *cut;
  } else if (const auto cut_chat = strip_suffix(stem, "/chat/completions")) {
    stem = *cut_chat;
  }
  return fmt::format("{}/models", stem);
}

// A named protocol decides by itself; only for "auto" or an unknown word is the address examined.
// That guess can be wrong for a proxy, which is why `nerith_media_list_models` may ask a second
// time.
bool uses_gemini_header(std::string_view protocol, std::string_view address) {
  if (protocol == "gemini") return true;
  if (protocol == "openai" || protocol == "chat") return false;
  const std::string lower = ascii_lower(address);
  return contains(lower, deployment::kGeminiApiHost) || lower.ends_with("/v1beta");
}

HttpRequest model_list_request(const std::string& endpoint, std::string_view key, bool gemini) {
  HttpRequest request{.url = endpoint,
                      .headers = {{"User-Agent", std::string(deployment::kImageUserAgent)}},
                      .total_timeout = kListTimeout};
  // A blank key sends no authentication header at all, so that gateways without a key can still be
  // asked.
  if (const std::string trimmed_key = trimmed(key); !trimmed_key.empty()) {
    if (gemini) {
      request.headers.emplace_back("x-goog-api-key", trimmed_key);
    } else {
      request.headers.emplace_back("Authorization", fmt::format("Bearer {}", trimmed_key));
    }
  }
  return request;
}

uint64_t elapsed_ms(Clock::time_point start) { return static_cast<uint64_t>(elapsed_since(start).count()); }

std::string status_message(HttpResponse& response) {
  // The body only enriches the message, so a failure to read it is swallowed and the status stands
  // alone. The read is capped at 1 MiB, and at most 180 characters of it are shown.
  const std::string body = if_possible([&] { return response.read_body(1 << 20); }).value_or("");
  const std::string cut(trim(first_chars(body, kErrorExcerptChars)));
  const int status = response.status();
  const std::string head =
      status == 401 || status == 403 ? fmt::format("鉴权失败 (HTTP {})", status) : fmt::format("HTTP {}", status);
  return cut.empty() ? head : fmt::format("{}: {}", head, cut);
}

// `ok` means that at least one model was listed: a valid answer with an empty list is reported as
// not ok. The messages use the list sizes, so they are built before the vectors are moved out.
MediaModelListing listing_of(const std::string& body) {
  Json answer;
  try {
    answer = Json::parse(body);
  } catch (const Error& cause) {
    return {.message = fmt::format("响应不是有效 JSON: {}", cause.what())};
  }
  ModelList list = parse_model_list(answer);
  MediaModelListing listing{.ok = !list.models.empty()};
  if (list.models.empty()) {
    listing.message = "接口未返回可用模型";
  } else if (list.image_models.empty()) {
    listing.message = fmt::format("已获取 {} 个模型", list.models.size());
  } else {
    listing.message = fmt::format("已获取 {} 个模型（含 {} 个生图）", list.models.size(), list.image_models.size());
  }
  listing.models = std::move(list.models);
  listing.image_models = std::move(list.image_models);
  return listing;
}

}  // namespace

ModelList parse_model_list(const Json& answer) {
  ModelList list;
  const Json::Array* items = listed_items(answer);
  if (!items) return list;
  std::set<std::string> taken;
  for (const Json& item : *items) {
    // Counts distinct names accepted so far, so duplicates and nameless entries do not use up the
    // limit. The cut follows the gateway's order, before sorting.
    if (taken.size() >= kMaxModels) break;
    // An entry may be a bare string or an object; `id` is preferred, and `name` serves for lists
    // that have no `id`.
    const auto text = item.is_string() ? item.as_string() : first_text({item["id"], item["name"]});
    if (!text) continue;
    std::string name = trimmed(*text);
    // Gemini prefixes its names, so "models/imagen-3" becomes "imagen-3". This happens before the
    // duplicate test, so both spellings count as one model, and a bare "models/" becomes empty and
    // is skipped.
    if (name.size() >= 7 && name.starts_with("models/")) name.erase(0, 7);
    if (name.empty() || !taken.insert(name).second) continue;
    // The copy into `image_models` has to come before the move in the next statement, which
    // empties `name`. Every image model is thus also in `models`.
    if (names_an_image_model(name) || described_as_image_model(item)) list.image_models.push_back(name);
    list.models.push_back(std::move(name));
  }
  std::ranges::sort(list.models);
  std::ranges::sort(list.image_models);
  return list;
}

MediaModelListing nerith_media_list_models(const MediaSettingsSaveInput& input) {
  const auto start = Clock::now();
  const InputGateway gateway = resolve_input_gateway(input);
  const std::string key = gateway.key.value_or("");
  const std::string protocol = ascii_lower(trim(input.image_protocol));
  const std::string endpoint = model_list_endpoint(gateway.address);
  const bool gemini = uses_gemini_header(protocol, gateway.address);
  const HttpClient client;
  MediaModelListing listing{.endpoint = endpoint};
  std::optional<HttpResponse> response;
  try {
    response = client.send(model_list_request(endpoint, key, gemini));
  } catch (const Cancelled&) {
    throw;
  } catch (const Error& failure) {
    listing.latency_ms = elapsed_ms(start);
    listing.message = fmt::format("请求失败: {}", failure.what());
    return listing;
  }
  const bool refused = response->status() == 401 || response->status() == 403;
  // Only a guessed Gemini header is worth replacing, so a protocol named in the form is not
  // retried. Without a key neither request would carry a header and the second would be the same
  // as the first.
  if (refused && gemini && protocol == "auto" && !is_blank(key)) {
    // If the second request cannot be sent, the first refusal stays and is reported. If it is
    // answered, its response counts, whatever its status.
    if (auto retried = if_possible([&] { return client.send(model_list_request(endpoint, key, false)); })) {
      response = std::move(*retried);
    }
  }
  // Taken before the body is read, so it covers the wait for the response, including a second
  // request, but not the transfer or parsing of the list.
  const uint64_t latency = elapsed_ms(start);
  if (!response->ok()) {
    listing.latency_ms = latency;
    listing.message = status_message(*response);
    return listing;
  }
  // The list may be up to 16 MiB, far more than the error excerpt, since some gateways describe
  // each model at length.
  const std::string body = attempt("读取模型列表失败: ", [&] { return response->read_body(16 << 20); });
  MediaModelListing read = listing_of(body);
  // `listing_of` knows only the body, so the latency and endpoint are filled in afterwards.
  read.latency_ms = latency;
  read.endpoint = endpoint;
  return read;
}

}  // namespace orvanta::media
