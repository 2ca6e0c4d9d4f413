/*
 * Turns the arguments of a drawing tool into one gateway request and stores the picture that comes
 * back. Both tools take the same path: `read_drawing_args` checks the arguments, `GatewaySources`
 * gathers the settings, the address is checked before a key is chosen for it, and `draw` sends the
 * request. They differ in how they choose the protocol and where the picture goes: the slide tool
 * hands it to `place_deck_image`, the schematic tool saves it under figures/ itself. Failures
 * leave as exceptions, so a returned JSON text always has status "ok".
 */
#include "commands/media/image_tools.h"

#include "base/environment.h"
#include "base/text.h"
#include "base/url.h"
#include "commands/fs/deck_dir.h"
#include "commands/fs/path_guard.h"
#include "commands/llm/config.h"
#include "commands/media/deck.h"
#include "commands/media/gateway.h"
#include "commands/media/images.h"
#include "commands/media/settings.h"

namespace orvanta::media {
namespace {

constexpr std::string_view kDefaultModel = "gpt-image-1";
// "auto" is left out on purpose: a protocol that is not in this list falls through to the next
// source of the setting.
constexpr std::string_view kNamedProtocols[] = {"openai", "gemini", "chat"};

// A missing text gives nullopt, but a blank one gives an empty string, so callers that want a
// default for both put `non_blank` around the result.
std::optional<std::string> text_arg(const Json& args, std::string_view key) {
  const auto text = args[key].as_string();
  return text ? std::optional(trimmed(*text)) : std::nullopt;
}

/// Counts only when set and not blank.
std::optional<std::string> setting_from_environment(const char* name) {
  const auto value = non_blank(environment_variable(name));
  return value ? std::optional(trimmed(*value)) : std::nullopt;
}

/// What both tools read of their arguments.
struct DrawingArgs {
  std::string prompt;
  std::string name;
  std::string size;
  std::string aspect_ratio;
  std::string protocol;
  std::optional<std::string> model;
};

// Only the prompt is required, and a blank one counts as missing. Blank size, aspect ratio and
// model count as not given; the first two then get defaults, while the model stays empty so that
// `GatewaySources::model` can look further. The protocol is only lowercased here, so an unknown
// word survives until `is_named_protocol` turns it down.
DrawingArgs read_drawing_args(const Json& args, std::string_view missing_prompt, std::string_view fallback_name) {
  const auto prompt = text_arg(args, "prompt");
  if (!prompt || prompt->empty()) throw Error(std::string(missing_prompt));
  return {.prompt = *prompt,
          .name = slugify_image_name(text_arg(args, "output_name").value_or(""), fallback_name),
          .size = non_blank(text_arg(args, "size")).value_or("1536x1024"),
          .aspect_ratio = non_blank(text_arg(args, "aspect_ratio")).value_or("16:9"),
          .protocol = ascii_lower(text_arg(args, "protocol").value_or("auto")),
          .model = non_blank(text_arg(args, "model"))};
}

/// Where the gateway's settings come from: the environment over the media settings over the language-model gateway.
struct GatewaySources {
  std::optional<std::string> env_address = setting_from_environment("NERITH_IMAGE_BASE_URL");
  std::optional<std::string> env_key = setting_from_environment("NERITH_IMAGE_API_KEY");
  std::optional<std::string> env_model = setting_from_environment("NERITH_IMAGE_MODEL");
  std::optional<std::string> env_protocol = setting_from_environment("NERITH_IMAGE_PROTOCOL");
  PersistedMediaSettings settings = load_media_settings();
  std::optional<std::string> stored_key = read_media_secret(kImageKeyAccount);
  llm::LlmConfig llm = llm::load_llm_config_or_default();

  // The result is unchecked and may be blank when neither gateway is configured; callers pass it
  // through `check_gateway_url` before using it.
  std::string address() const {
    if (env_address) return *env_address;
    return is_blank(settings.image_base_url) ? llm.base_url : settings.image_base_url;
  }

  /// The language-model key goes only to the language-model gateway's own origin, never to another image address.
  std::string key(std::string_view address) const {
    if (env_key) return *env_key;
    if (stored_key) return *stored_key;
    const auto gateway = Url::try_parse(llm.base_url);
    const auto image = Url::try_parse(address);
    // An origin is scheme, host and port, so two paths on one host match, while another port or
    // scheme does not. If either address fails to parse, the key is empty and the caller reports
    // it as not configured.
    return gateway && image && gateway->origin() == image->origin() ? llm.api_key : "";
  }

  // The tool's argument wins over the environment, then the saved model, then the default. With
  // nothing set anywhere the request asks for "gpt-image-1".
  std::string model(const DrawingArgs& args) const {
    if (args.model) return *args.model;
    if (env_model) return *env_model;
    return is_blank(settings.image_model) ? std::string(kDefaultModel) : trimmed(settings.image_model);
  }
};

struct Drawn {
  std::string bytes;
  std::string extension;
  std::string model;
  std::string protocol;
};

Drawn draw(const DrawingArgs& args, const std::string& address, const std::string& key, const std::string& model,
           const std::string& protocol) {
  const HttpClient client;
  // Resolved here and not left to `generate_image`, so that the answer can name the protocol
  // really spoken instead of "auto".
  const std::string protocol_used = resolve_image_protocol(protocol, address, model);
  GeneratedImage image = generate_image(client, {.protocol = protocol_used,
                                                 .base_url = address,
                                                 .api_key = key,
                                                 .model = model,
                                                 .prompt = args.prompt,
                                                 .size = args.size,
                                                 .aspect_ratio = args.aspect_ratio});
  // The extension follows the bytes received, so a JPEG is stored as "jpg" whatever format was
  // expected. It must be read before the bytes are moved into the result on the next line.
  std::string extension = sniff_image_extension(image.bytes).value_or("png");
  return {std::move(image.bytes), std::move(extension), model, protocol_used};
}

bool is_named_protocol(std::string_view protocol) { return is_one_of(protocol, kNamedProtocols); }

}  // namespace

std::string generate_slide_image(const Path& root, const Json& args) {
  const std::string deck = fs::normalize_deck_dir(args["deck_dir"].as_string().value_or(""));
  // The prompt is checked before any setting or stored key is read, so a call without one fails
  // early.
  const DrawingArgs drawing =
      read_drawing_args(args, "缺少必填参数 prompt（请描述要生成的英文/中文画面提示词）", "ai-visual");
  const GatewaySources sources;
  const std::string address = check_gateway_url(sources.address());
  // Without an address there is no origin to compare a key with, so this comes before the key
  // lookup.
  if (address.empty()) fail("尚未配置生图 API Base URL，请在「模型配置 → 生图与素材」填写。");
  const std::string key = sources.key(address);
  // A missing key has two messages: this one, when the address came from the environment, also
  // offers a pure SVG drawing as a way out.
  if (is_blank(key) && sources.env_address) {
    fail(
        "尚未配置生图 API Key，请在「模型配置 → 生图与素材」填写；也可改用 nerith_ppt_fetch_stock_image（免 Key "
        "Wikimedia 实拍图）或 tamsel-diagram 纯 SVG。");
  }
  if (is_blank(key)) {
    fail(
        "尚未配置生图 API Key，请在「模型配置 → 生图与素材」填写，或改用 nerith_ppt_fetch_stock_image（免 Key "
        "实拍图）。");
  }
  // Normalizing maps an unset or unknown value to "auto", which the next statement treats as no
  // choice. An unknown word in the variable therefore falls back to the saved protocol.
  const std::string env_protocol = normalize_image_protocol(sources.env_protocol.value_or(""));
  // An argument of "auto" is not a named protocol, so it does not override the others: with
  // "gemini" in the environment and "auto" in the call, Gemini is used. If all three say "auto",
  // `draw` picks from the address and model.
  const std::string protocol = is_named_protocol(drawing.protocol) ? drawing.protocol
                               : env_protocol != "auto"            ? env_protocol
                                                        : normalize_image_protocol(sources.settings.image_protocol);
  const Drawn drawn = draw(drawing, address, key, sources.model(drawing), protocol);
  const PlacedImage placed = place_deck_image(root, deck, drawing.name, drawn.extension, drawn.bytes);
  return Json::object({{"format", drawn.extension},
                       {"html_single_file_src", placed.html_single_file_src},
                       {"html_src", placed.html_src},
                       {"images_src", placed.images_src},
                       {"model_used", drawn.model},
                       {"note", "AI 生成的概念/氛围配图（请勿冒充真实实验测量结果；建议用 read 预览后再嵌入幻灯片）"},
                       {"protocol_used", drawn.protocol},
                       {"saved_path", placed.saved_path},
                       {"size_bytes", placed.size_bytes},
                       {"status", "ok"}})
      .dump_pretty();
}

std::string generate_paper_schematic(const Path& root, const Json& args) {
  const DrawingArgs drawing = read_drawing_args(
      args, "缺少必填参数 prompt（请详细描述机制图/架构图的组件、流向、配色与留白）", "fig_schematic");
  const GatewaySources sources;
  const std::string address = check_gateway_url(sources.address());
  const std::string key = sources.key(address);
  if (is_blank(key)) {
    fail(
        "尚未配置生图 API Key，请在「模型配置 → 生图与素材」填写；也可改用 TikZ/SVG（参考 tamsel-diagram 与 "
        "scientific-diagram 技能）绘制矢量架构图。");
  }
  // Unlike in `generate_slide_image`, a set variable ends the choice here even when it says
  // "auto", which leaves the decision to `resolve_image_protocol`. The saved protocol counts only
  // when the variable is unset or blank.
  const std::string protocol = is_named_protocol(drawing.protocol) ? drawing.protocol
                               : sources.env_protocol              ? ascii_lower(*sources.env_protocol)
                                                      : normalize_image_protocol(sources.settings.image_protocol);
  const Drawn drawn = draw(drawing, address, key, sources.model(drawing), protocol);
  // Resolving the root within itself gives the form of the path that the target file is then
  // resolved against.
  const Path workspace = fs::resolve_path_within_root(root, root);
  // The name depends only on the slug and the format, so repeating an output name with the same
  // format leads to the same path.
  const std::string file = fmt::format("{}.{}", drawing.name, drawn.extension);
  save_image_capped(fs::resolve_path_within_root(workspace / "figures" / file, workspace), drawn.bytes);
  // The include path climbs one folder, so it fits a LaTeX source one level below the workspace:
  // "fig_schematic" as PNG gives "../figures/fig_schematic.png", while saved_path stays relative
  // to the workspace.
  return Json::object({{"format", drawn.extension},
                       {"hint",
                        "请立即用 read（或委派 "
                        "visual-critic）检查生成图中的文字拼写、箭头方向、组件对齐与科学忠实度；图注中必须明确"
                        "标注为概念示意图，严禁冒充实测数据图。"},
                       {"latex_include_path", fmt::format("../figures/{}", file)},
                       {"model_used", drawn.model},
                       {"protocol_used", drawn.protocol},
                       {"saved_path", fmt::format("figures/{}", file)},
                       {"size_bytes", drawn.bytes.size()},
                       {"status", "ok"}})
      .dump_pretty();
}

}  // namespace orvanta::media
