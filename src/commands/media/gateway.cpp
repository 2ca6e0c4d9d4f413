/*
 * Asks an image gateway for one picture in one of three protocols and returns the decoded bytes.
 * The settings side is served by check_gateway_url() and resolve_image_protocol();
 * generate_image() then picks the endpoint and hands an Exchange to openai_image(), chat_image()
 * or gemini_image(). Each of these posts a request with an optional field, repeats it without that
 * field if the gateway refuses it, and finds the picture in the answer. Chat answers vary in
 * shape, so they go through a chain of searches that yield an ImageRef, which fetch_ref() decodes
 * or downloads.
 */
#include "commands/media/gateway.h"

#include "base/crypto.h"
#include "base/deployment.h"
#include "base/json.h"
#include "base/text.h"
#include "base/url.h"
#include "commands/media/images.h"

namespace orvanta::media {
namespace {

/// Room for the base64 text of the largest picture accepted, and the answer around it.
constexpr size_t kMaxReplyBytes = 32 * 1024 * 1024;
// These two limit how much of a gateway's answer is quoted in an error message.
constexpr size_t kStatusExcerptChars = 240;
constexpr size_t kTextAnswerChars = 140;

struct Reply {
  int status = 0;
  /// Empty when it could not be read.
  std::string body;
  bool ok() const { return status >= 200 && status < 300; }
};

struct Exchange {
  const HttpClient& client;
  std::string endpoint;
  HttpHeaders headers;

  // Throws only when sending fails. An HTTP error status comes back as an ordinary reply, because
  // the caller may want to retry, and an unreadable body becomes empty so that the status is still
  // reported. The timeout is set per request, so a retry gets its full time again.
  Reply post(const Json& body, std::string_view failure) const {
    HttpRequest request{
        .method = "POST", .url = endpoint, .headers = headers, .body = body.dump(), .total_timeout = kGatewayTimeout};
    HttpResponse response = attempt(failure, [&] { return client.send(std::move(request)); });
    Reply reply{.status = response.status()};
    reply.body = if_possible([&] { return response.read_body(kMaxReplyBytes); }).value_or("");
    return reply;
  }
};

std::string without_trailing_slashes(std::string_view address) { return std::string(trim_end(trim(address), "/")); }

std::string_view without_suffix(std::string_view text, std::string_view suffix) {
  return strip_suffix(text, suffix).value_or(text);
}

std::string excerpt(const Reply& reply) { return std::string(first_chars(reply.body, kStatusExcerptChars)); }

// Both conditions matter: a 400 that does not mention the field has another cause, and a retry
// without it would not help. The body is lowered before the search, so the field names must be
// given in lower case.
bool refuses_field(const Reply& reply, std::initializer_list<std::string_view> fields) {
  if (reply.status != 400) return false;
  const std::string body = ascii_lower(reply.body);
  return std::ranges::any_of(fields, [&](std::string_view field) { return contains(body, field); });
}

// A body that could not be read is empty and, after a successful status, ends up here as a parse
// failure.
Json parse_answer(const Reply& reply, std::string_view failure) {
  try {
    return Json::parse(reply.body);
  } catch (const Error& cause) {
    fail("{}{}", failure, cause.what());
  }
}

std::optional<std::string> non_blank_text(const Json& value) {
  const auto text = value.as_string();
  return text && !is_blank(*text) ? text : std::nullopt;
}

// The text may be bare base64 without a "data:" head; decode_base64_image() accepts both, so one
// kind covers them.
ImageRef base64_payload(std::string text) { return {ImageRef::Kind::data_url, std::move(text)}; }

bool is_hit(const ImageRef& ref) { return ref.kind != ImageRef::Kind::none; }

std::string fetch_ref(const HttpClient& client, const ImageRef& ref) {
  return ref.kind == ImageRef::Kind::url ? download_image_https(client, ref.text) : decode_base64_image(ref.text);
}

// OpenAI-style image generations

std::string images_endpoint(std::string_view base_url) {
  const std::string address = without_trailing_slashes(base_url);
  if (address.ends_with("/images/generations")) return address;
  return fmt::format("{}/images/generations", without_suffix(address, "/chat/completions"));
}

std::string openai_image(const Exchange& exchange, const ImageRequest& request) {
  Json body = Json::object({{"model", request.model}, {"prompt", request.prompt}, {"n", 1}, {"size", request.size}});
  // `body` stays without response_format, ready for the retry.
  Json first = body;
  first.set("response_format", "b64_json");
  Reply reply = exchange.post(first, "AI 生图请求失败: ");
  if (refuses_field(reply, {"response_format"})) reply = exchange.post(body, "AI 生图重试失败: ");
  if (!reply.ok()) {
    fail(
        "AI 生图接口 ({}, model={}) 返回 HTTP {}：{}。提示：若该中转站通过 /chat/completions "
        "返回图片，请在「模型配置 → 生图与素材」将协议改为 OpenAI Chat 出图；或改用 "
        "nerith_ppt_fetch_stock_image（免 Key 实拍图）。",
        exchange.endpoint, request.model, reply.status, excerpt(reply));
  }
  const Json answer = parse_answer(reply, "解析生图响应失败: ");
  const Json& first_image = answer["data"][0];
  // Inline data is preferred, as it spares a second request for the download.
  if (const auto data = first_image["b64_json"].as_string()) return decode_base64_image(*data);
  if (const auto url = first_image["url"].as_string()) return download_image_https(exchange.client, *url);
  fail("生图接口响应缺少 data[0].b64_json 或 data[0].url");
}

// Chat completions with image output

ImageRef ref_in_images(const Json& images) {
  // An entry may be an object with b64_json, an object with an address, nested or not, or a bare
  // string. One whose text is no accepted reference is passed over and the next is tried.
  for (const Json& image : images.items()) {
    if (auto data = non_blank_text(image["b64_json"])) return base64_payload(std::move(*data));
    const auto text = first_text({image["image_url"]["url"], image["url"], image});
    if (!text) continue;
    if (ImageRef ref = classify_image_ref(*text); is_hit(ref)) return ref;
  }
  return {};
}

// Within a part, inline data comes before an address, and an address before a reference buried in
// text. A refused address does not end the part: its text is still searched.
ImageRef ref_in_parts(const Json& parts) {
  for (const Json& part : parts.items()) {
    const auto data = first_text({part["inlineData"]["data"], part["inline_data"]["data"], part["b64_json"]});
    if (data && !is_blank(*data)) return base64_payload(*data);
    const auto url = first_text({part["image_url"]["url"], part["url"]});
    if (url) {
      if (ImageRef ref = classify_image_ref(*url); is_hit(ref)) return ref;
    }
    if (const auto text = part["text"].as_string()) {
      if (ImageRef ref = find_image_ref_in_text(*text); is_hit(ref)) return ref;
    }
  }
  return {};
}

// Goes from the most explicit place to the least: the message's images, its content as parts or as
// text, then the data[0] of an images-style answer. A miss at one place falls through to the next,
// so a message with an empty images array can still yield a picture from its content.
ImageRef ref_in_chat_answer(const Json& answer) {
  const Json& message = answer["choices"][0]["message"];
  if (message["images"].is_array()) {
    if (ImageRef ref = ref_in_images(message["images"]); is_hit(ref)) return ref;
  }
  const Json& content = message["content"];
  if (content.is_array()) {
    if (ImageRef ref = ref_in_parts(content); is_hit(ref)) return ref;
  }
  if (content.is_string()) {
    if (ImageRef ref = find_image_ref_in_text(content.text()); is_hit(ref)) return ref;
  }
  const Json& first_image = answer["data"][0];
  if (auto data = non_blank_text(first_image["b64_json"])) return base64_payload(std::move(*data));
  if (const auto url = first_image["url"].as_string()) return classify_image_ref(*url);
  return {};
}

std::string chat_image(const Exchange& exchange, const ImageRequest& request) {
  const Json messages = Json::array({Json::object({{"role", "user"}, {"content", request.prompt}})});
  // Without streaming the whole answer is one JSON document, which parse_answer() needs.
  const Json body = Json::object({{"model", request.model}, {"messages", messages}, {"stream", false}});
  Json first = body;
  first.set("modalities", Json::array({"image", "text"}));
  Reply reply = exchange.post(first, "Chat 出图请求失败: ");
  if (refuses_field(reply, {"modalities"})) reply = exchange.post(body, "Chat 出图重试失败: ");
  if (!reply.ok()) {
    fail(
        "Chat 出图接口 ({}, model={}) 返回 HTTP {}：{}。建议在「模型配置 → 生图与素材」检查模型名或切换为 OpenAI "
        "Images / Gemini 原生协议。",
        exchange.endpoint, request.model, reply.status, excerpt(reply));
  }
  const Json answer = parse_answer(reply, "解析 Chat 出图响应失败: ");
  if (const ImageRef ref = ref_in_chat_answer(answer); is_hit(ref)) return fetch_ref(exchange.client, ref);
  const auto text = answer["choices"][0]["message"]["content"].as_string();
  // The model's words are quoted because they often tell why there is no picture.
  if (text && !text->empty()) fail("Chat 响应仅返回文本而非图片：{}", first_chars(*text, kTextAnswerChars));
  fail("Chat 响应中未提取到图片（支持 message.images、image_url、data:image Base64 或 Markdown 图片链接）");
}

// Gemini generateContent

std::string gemini_endpoint(std::string_view base_url, std::string_view model) {
  const std::string address = without_trailing_slashes(base_url);
  return contains(address, "/models/") ? address : fmt::format("{}/models/{}:generateContent", address, model);
}

std::string gemini_image(const Exchange& exchange, const ImageRequest& request) {
  const Json contents =
      Json::array({Json::object({{"parts", Json::array({Json::object({{"text", request.prompt}})})}})});
  const Json modalities = Json::array({"IMAGE", "TEXT"});
  const Json image_config = Json::object({{"aspectRatio", request.aspect_ratio}});
  const Json first = Json::object(
      {{"contents", contents},
       {"generationConfig", Json::object({{"responseModalities", modalities}, {"imageConfig", image_config}})}});
  Reply reply = exchange.post(first, "Gemini 生图请求失败: ");
  // In lower case, as refuses_field() compares. The retry leaves out imageConfig altogether, so
  // the picture may come in another shape than the one requested.
  if (refuses_field(reply, {"imageconfig", "aspectratio"})) {
    const Json plain = Json::object(
        {{"contents", contents}, {"generationConfig", Json::object({{"responseModalities", modalities}})}});
    reply = exchange.post(plain, "Gemini 生图重试失败: ");
  }
  if (!reply.ok()) {
    fail("Gemini 生图接口 ({}) 返回 HTTP {}：{}。建议在「模型配置 → 生图与素材」核对模型名或切换协议。",
         exchange.endpoint, reply.status, excerpt(reply));
  }
  const Json answer = parse_answer(reply, "解析 Gemini 响应失败: ");
  // Text parts may stand before the picture, so the search runs over every part of every candidate
  // until one holds data.
  for (const Json& candidate : answer["candidates"].items()) {
    for (const Json& part : candidate["content"]["parts"].items()) {
      const auto data = first_text({part["inlineData"]["data"], part["inline_data"]["data"]});
      if (data) return decode_base64_image(*data);
    }
  }
  fail("Gemini 响应中未包含图片 inlineData（请确认所选模型支持生图）");
}

}  // namespace

std::string check_gateway_url(std::string_view address) {
  const std::string normalised = without_trailing_slashes(address);
  if (normalised.empty()) return normalised;
  // Only the tests use the lowered copy; the address is returned with its own case, since paths
  // can depend on it.
  const std::string lower = ascii_lower(normalised);
  if (lower.starts_with("https://")) return normalised;
  // The host is read by the URL parser, so that neither a user name nor a port can pass a remote host for loopback.
  if (lower.starts_with("http://")) {
    const auto url = Url::try_parse(normalised);
    if (url && !url->has_credentials && url->is_loopback()) return normalised;
  }
  fail("出于安全策略，远端生图网关必须使用 https://（仅 localhost / 127.0.0.1 / [::1] 允许 http://）");
}

// Any unknown word becomes "auto" rather than an error, so " OpenAI " gives "openai" and a
// misspelt name leaves the choice to resolve_image_protocol().
std::string normalize_image_protocol(std::string_view protocol) {
  const std::string word = ascii_lower(trim(protocol));
  return word == "chat" || word == "openai" || word == "gemini" ? word : "auto";
}

// An explicit choice wins. Next comes the end of the address, which outweighs the model name: a
// Gemini model behind an address ending in /chat/completions is asked by chat. The result is never
// "auto", as generate_image() expects.
std::string resolve_image_protocol(std::string_view protocol, std::string_view base_url, std::string_view model) {
  if (const std::string named = normalize_image_protocol(protocol); named != "auto") return named;
  const std::string address = ascii_lower(without_trailing_slashes(base_url));
  const std::string model_name = ascii_lower(trim(model));
  if (address.ends_with("/chat/completions")) return "chat";
  if (address.ends_with("/images/generations")) return "openai";
  // The address alone is not enough: a "/v1beta" address with a model not named gemini goes on to
  // the rules below.
  const bool gemini_address = contains(address, deployment::kGeminiApiHost) || contains(address, "/v1beta");
  if (gemini_address && contains(model_name, "gemini")) return "gemini";
  if (contains(address, deployment::kOpenRouterHost) || contains(model_name, "gpt-4o-image")) return "chat";
  return "openai";
}

// The counterpart of images_endpoint(): it swaps the other way, so one stored address serves both
// protocols.
std::string chat_completions_endpoint(std::string_view base_url) {
  const std::string address = without_trailing_slashes(base_url);
  if (address.ends_with("/chat/completions")) return address;
  return fmt::format("{}/chat/completions", without_suffix(address, "/images/generations"));
}

// Expects a protocol that resolve_image_protocol() has settled; any word other than "gemini" and
// "chat", "auto" included, is treated as the OpenAI style. The endpoint actually used is returned
// with the bytes.
GeneratedImage generate_image(const HttpClient& client, const ImageRequest& request) {
  // Blanks or a line break pasted along with the key would otherwise end up in the header.
  const std::string key = trimmed(request.api_key);
  HttpHeaders headers = {{"Content-Type", "application/json"}, {"Authorization", fmt::format("Bearer {}", key)}};
  std::string bytes;
  std::string endpoint;
  if (request.protocol == "gemini") {
    // Sent in addition to the Authorization header, which stays for gateways that expect a bearer
    // token.
    headers.emplace_back("x-goog-api-key", key);
    const Exchange exchange{client, gemini_endpoint(request.base_url, request.model), headers};
    bytes = gemini_image(exchange, request);
    endpoint = exchange.endpoint;
  } else if (request.protocol == "chat") {
    const Exchange exchange{client, chat_completions_endpoint(request.base_url), headers};
    bytes = chat_image(exchange, request);
    endpoint = exchange.endpoint;
  } else {
    const Exchange exchange{client, images_endpoint(request.base_url), headers};
    bytes = openai_image(exchange, request);
    endpoint = exchange.endpoint;
  }
  // Judged by the bytes, whichever way they came, so an error page behind a picture link or
  // decoded rubbish is turned down here.
  if (!sniff_image_extension(bytes)) fail("生图接口返回的数据不是有效的 PNG/JPEG/WEBP/GIF 图片");
  return {std::move(bytes), std::move(endpoint)};
}

std::string decode_base64_image(std::string_view text) {
  text = trim(text);
  // 8 is the length of ";base64,", so "data:image/png;base64,AAAA" leaves "AAAA". Text without the
  // marker is decoded whole.
  if (const size_t marker = text.find(";base64,"); marker != text.npos) text = trim(text.substr(marker + 8));
  return attempt("Base64 图片解码失败: ", [&] { return base64_decode(text); });
}

ImageRef classify_image_ref(std::string_view text) {
  text = trim(text);
  if (text.size() > 10 && text.starts_with("data:image/") && contains(text, ";base64,")) {
    return {ImageRef::Kind::data_url, std::string(text)};
  }
  if (text.size() >= 8 && text.starts_with("https://")) return {ImageRef::Kind::url, std::string(text)};
  return {};
}

namespace {

// Besides white space, these are the characters that close an HTML attribute, a Markdown link, a
// tag or a code span around the data.
bool ends_data_run(char32_t c) {
  return is_whitespace(c) || c == U'"' || c == U'\'' || c == U')' || c == U'>' || c == U'`';
}

std::string_view data_run(std::string_view text) {
  const size_t start = text.find("data:image/");
  if (start == text.npos) return {};
  size_t position = start;
  while (position < text.size()) {
    // next_char() moves `next` past one whole character; `position` follows only if that character
    // belongs to the run, so the closing one is left out.
    size_t next = position;
    if (ends_data_run(next_char(text, next))) break;
    position = next;
  }
  return text.substr(start, position - start);
}

std::string_view first_word(std::string_view text) {
  text = trim(text);
  size_t position = 0;
  while (position < text.size()) {
    size_t next = position;
    if (is_whitespace(next_char(text, next))) break;
    position = next;
  }
  return text.substr(0, position);
}

}  // namespace

ImageRef find_image_ref_in_text(std::string_view text) {
  // "data:image/png;base64," alone is 22 bytes, so a bare head with no data behind it is not taken
  // for a picture. Only the first run in the text is looked at; if it fails, the Markdown links
  // are searched.
  if (const std::string_view run = data_run(text); run.size() > 24 && contains(run, ";base64,")) {
    return {ImageRef::Kind::data_url, std::string(run)};
  }
  // A link that opens before a refused target's "](" ends in that same target, and one whose "](" comes before the
  // last ")" ends at that ")", so each part of the text is searched once.
  size_t close = 0;
  size_t link = text.find("![");
  while (link != text.npos) {
    const size_t open = text.find("](", link + 2);
    if (open == text.npos) return {};
    // The ")" of an earlier round is kept while it still lies behind this target's start, instead
    // of being searched for again.
    if (close < open + 2) close = text.find(')', open + 2);
    if (close == text.npos) return {};
    const std::string_view target = trim_start(text.substr(open + 2, close - open - 2));
    if (target.starts_with("https://") || target.starts_with("data:image/")) {
      if (ImageRef ref = classify_image_ref(first_word(target)); is_hit(ref)) return ref;
    }
    // Resumes at "](" rather than behind the ")", so an image that opens inside a refused target
    // is still seen.
    link = text.find("![", open);
  }
  return {};
}

}  // namespace orvanta::media
