#include "commands/media/media_test.h"
#include "commands/tool_server/tool_test.h"
#include "platform/credentials.h"

namespace orvanta::media {
namespace {

using test::put_file;
using testing::AllOf;

const std::string kGateway = "gateway.example";
// Distinctive enough that searching the profile's files for it finds the key and nothing else.
const std::string kKey = "sk-image-key-0042";

Json openai_answer(const std::string& bytes) {
  return Json::object({{"data", Json::array({Json::object({{"b64_json", base64_encode(bytes)}})})}});
}

// A text part comes before the image, so the reader has to search the parts and cannot take the
// first. The MIME type always says JPEG, whatever the bytes are.
Json gemini_answer(const std::string& bytes) {
  const Json image =
      Json::object({{"inlineData", Json::object({{"mimeType", "image/jpeg"}, {"data", base64_encode(bytes)}})}});
  const Json parts = Json::array({Json::object({{"text", "Here it is"}}), image});
  return Json::object({{"candidates", Json::array({Json::object({{"content", Json::object({{"parts", parts}})}})})}});
}

// This protocol has no field for image data here; the picture is a Markdown link inside the text
// and needs a download of its own.
Json chat_answer(std::string_view content) {
  const Json message = Json::object({{"role", "assistant"}, {"content", content}});
  return Json::object({{"choices", Json::array({Json::object({{"message", message}})})}});
}

/// Refuses the first request that carries `field` with a 400 that names it, and answers the next one.
test::HttpHandler refusing_once(std::string field, Json answer) {
  // Keeps no count: each request whose body contains `field` is refused, so the second try
  // succeeds only by leaving it out. The search covers the whole body, prompt included. Captured
  // by value because the handler outlives this call.
  return [=](const httplib::Request& request, httplib::Response& response) {
    if (contains(request.body, field)) {
      response.status = 400;
      return response.set_content(fmt::format(R"({{"error": {{"message": "Unknown parameter: {}"}}}})", field),
                                  "application/json");
    }
    response.set_content(answer.dump(), "application/json");
  };
}

class ImageTools : public literature::ToolTest {
 protected:
  ImageTools() { test::use_empty_keyring(); }

  void configure(Json input) { app.call("nerith_media_save_settings", {{"input", std::move(input)}}); }

  // Adds the deck and the prompt to whatever the caller passes; with no output_name among them the
  // file is called ai-visual.
  Json draw(Args more = {}) {
    more.insert(more.end(), {{"deck_dir", "ppt-decks/talk"}, {"prompt", "a calm lab scene"}});
    return tools.call("nerith_ppt_generate_image", std::move(more));
  }
};

TEST_F(ImageTools, EachProtocolAsksOnceMoreWithoutTheFieldItRefusesAndTheDeckGetsThePicture) {
  internet.serve("cdn.example", answer_bytes(picture("webp"), "image/webp"));
  struct Case {
    std::string host, address, model, refused, protocol, format;
    Json answer;
  };
  // No protocol is configured, so each must follow from the address and model. The chat answer
  // holds two links: the plain http one has to be passed over, and the title in quotes must not
  // end up in the address of the other.
  const Case cases[] = {
      {kGateway, "https://gateway.example/v1", "gpt-image-1", "response_format", "openai", "png",
       openai_answer(picture("png"))},
      {"openrouter.ai", "https://openrouter.ai/api/v1", "vendor/painter", "modalities", "chat", "webp",
       chat_answer(R"(Done: ![pic](http://cdn.example/x.png) and ![pic](https://cdn.example/pic.webp "The title"))")},
      {"generativelanguage.googleapis.com", "https://generativelanguage.googleapis.com/v1beta",
       "gemini-2.5-flash-image", "imageConfig", "gemini", "jpg", gemini_answer(picture("jpg"))},
  };
  for (const Case& gateway : cases) {
    internet.serve(gateway.host, refusing_once(gateway.refused, gateway.answer));
    // The blanks around the key are there to be trimmed; the Authorization header and the keyring
    // are later compared with the bare key.
    configure(Json::object(
        {{"image_base_url", gateway.address}, {"image_model", gateway.model}, {"image_api_key", " " + kKey + " "}}));
    // Blanks, the leading dot and the backslashes reduce to ppt-decks/talk, and the output name
    // becomes fig-3-overview.
    const Json drawn = tools.call("nerith_ppt_generate_image", {{"deck_dir", " .\\ppt-decks\\talk\\ "},
                                                                {"prompt", "  a calm lab scene "},
                                                                {"output_name", "Fig 3: Overview"}});
    const std::string file = "fig-3-overview." + gateway.format;
    const std::string bytes = read_bytes(root / "ppt-decks/talk/assets" / file);
    // Compares the whole object, so an added or renamed field fails here as well. The sources are
    // relative to where a slide lies: one level below the deck, or in the deck itself for the
    // single file.
    EXPECT_EQ(
        drawn,
        Json::object({{"format", gateway.format},
                      {"html_single_file_src", "assets/" + file},
                      {"html_src", "../assets/" + file},
                      {"images_src", "../images/" + file},
                      {"model_used", gateway.model},
                      {"note", "AI 生成的概念/氛围配图（请勿冒充真实实验测量结果；建议用 read 预览后再嵌入幻灯片）"},
                      {"protocol_used", gateway.protocol},
                      {"saved_path", "ppt-decks/talk/assets/" + file},
                      {"size_bytes", bytes.size()},
                      {"status", "ok"}}));
    EXPECT_EQ(bytes, picture(gateway.format));
    EXPECT_EQ(read_bytes(root / "ppt-decks/talk/images" / file), bytes);

    const auto asked = internet.requests(gateway.host);
    // Must stop the test if it fails, as both entries are indexed next. Two means one refusal and
    // one retry.
    ASSERT_EQ(asked.size(), 2) << gateway.host;
    EXPECT_THAT(asked[0].body, HasSubstr(gateway.refused));
    EXPECT_THAT(asked[1].body, AllOf(Not(HasSubstr(gateway.refused)), HasSubstr(R"("a calm lab scene")")));
    EXPECT_EQ(asked[1].get_header_value("Authorization"), "Bearer " + kKey);
    // Authorization goes out in each protocol, the Google header in gemini alone.
    EXPECT_EQ(asked[1].has_header("x-goog-api-key"), gateway.protocol == "gemini");
  }
  const auto downloads = internet.requests("cdn.example");
  // One request in all: the http link was never tried, and below, the picture's host is shown to
  // get no key.
  ASSERT_EQ(downloads.size(), 1);
  EXPECT_EQ(downloads[0].path, "/pic.webp");
  EXPECT_FALSE(downloads[0].has_header("Authorization"));

  EXPECT_EQ(keyring_secret("media_image_api_key"), kKey);
  EXPECT_THAT(profile_files_holding(app.home(), kKey), IsEmpty());
}

TEST_F(ImageTools, AKeyNeverReachesAnotherOrigin) {
  // Not after a redirect,
  internet.serve(kGateway, [](const auto&, httplib::Response& response) {
    // Status 307 keeps the method and body, so the second host can answer the request in full and
    // only the key headers are missing.
    response.set_redirect("https://elsewhere.example/v1beta/models/m:generateContent", 307);
  });
  internet.serve("elsewhere.example", answer_json(gemini_answer(picture("png"))));
  configure(Json::object({{"image_base_url", "https://gateway.example/v1beta"},
                          {"image_protocol", "gemini"},
                          {"image_model", "m"},
                          {"image_api_key", kKey}}));
  EXPECT_EQ(draw()["protocol_used"], "gemini");
  const auto redirected = internet.requests("elsewhere.example");
  ASSERT_EQ(redirected.size(), 1);
  EXPECT_FALSE(redirected[0].has_header("Authorization"));
  EXPECT_FALSE(redirected[0].has_header("x-goog-api-key"));
  // The first host did receive the key, so its absence at the second is due to the change of
  // origin.
  EXPECT_EQ(internet.requests(kGateway).at(0).get_header_value("x-goog-api-key"), kKey);

  // nor as the language-model key, which only its own gateway gets,
  const test::ScopedEnv account("NERITH_GATEWAY_URL", "https://zelmar.example/v1");
  // This key belongs to the gateway named by the environment variable above.
  store_secret("llm_api_key", "zlm_session_0001");
  internet.serve("zelmar.example", answer_json(openai_answer(picture("png"))));
  // With no image address and no image key left, the tools fall back to the account's gateway and
  // its language-model key, which is allowed there.
  configure(R"({"image_base_url": "", "clear_image_key": true})"_json);
  EXPECT_EQ(draw()["saved_path"], "ppt-decks/talk/assets/ai-visual.png");
  EXPECT_EQ(tools.call("nerith_generate_paper_schematic", {{"prompt", "a pipeline"}})["saved_path"],
            "figures/fig_schematic.png");
  const auto account_requests = internet.requests("zelmar.example");
  ASSERT_EQ(account_requests.size(), 2);
  EXPECT_EQ(account_requests[1].path, "/v1/images/generations");
  EXPECT_EQ(account_requests[1].get_header_value("Authorization"), "Bearer zlm_session_0001");

  // Names another host but gives no image key. The account key must not fill the gap, so both
  // tools stop with an error before anything is sent.
  configure(R"({"image_base_url": "https://images.example/v1"})"_json);
  EXPECT_EQ(tools.error("nerith_ppt_generate_image", {{"deck_dir", "d"}, {"prompt", "p"}}),
            "尚未配置生图 API Key，请在「模型配置 → 生图与素材」填写，或改用 nerith_ppt_fetch_stock_image（免 Key "
            "实拍图）。");
  EXPECT_THAT(tools.error("nerith_generate_paper_schematic", {{"prompt", "p"}}),
              StartsWith("尚未配置生图 API Key，请在「模型配置 → 生图与素材」填写；也可改用 TikZ/SVG"));
  EXPECT_THAT(internet.requests("images.example"), IsEmpty());

  // nor to a picture on this machine's network.
  internet.resolve("intranet.example", {"10.1.2.3"});
  internet.serve(kGateway, answer_json(chat_answer("![x](https://intranet.example/a.png)")));
  configure(Json::object({{"image_base_url", "https://gateway.example/v1/chat/completions"}, {"image_api_key", kKey}}));
  EXPECT_THAT(tools.error("nerith_ppt_generate_image", {{"deck_dir", "d"}, {"prompt", "p"}}),
              StartsWith("下载图片失败: "));
  EXPECT_THAT(internet.requests("intranet.example"), IsEmpty());
}

TEST_F(ImageTools, TheEnvironmentComesFirstAndTheSchematicDetectsWhenItSaysAuto) {
  // Answers in the form that the requested path implies, so each tool has to read the protocol it
  // chose.
  internet.serve(kGateway, [](const httplib::Request& request, httplib::Response& response) {
    const Json answer =
        contains(request.path, ":generateContent") ? gemini_answer(picture("gif")) : openai_answer(picture("png"));
    response.set_content(answer.dump(), "application/json");
  });
  // Each value has a part below: the address is overridden by the environment, gemini is used for
  // the slide, and the blank model counts as not set.
  configure(R"({"image_base_url": "https://unused.example/v1", "image_protocol": "gemini", "image_model": " "})"_json);
  const test::ScopedEnv address("NERITH_IMAGE_BASE_URL", " https://gateway.example/v1 ");
  // The slide tool passes over "auto" and takes the saved gemini; the schematic tool takes it as
  // an order to detect and arrives at openai.
  const test::ScopedEnv protocol("NERITH_IMAGE_PROTOCOL", "auto");
  // Has to run before the key variable is set, which then holds until the end of the test.
  EXPECT_EQ(tools.error("nerith_ppt_generate_image", {{"deck_dir", "d"}, {"prompt", "p"}}),
            "尚未配置生图 API Key，请在「模型配置 → 生图与素材」填写；也可改用 nerith_ppt_fetch_stock_image（免 Key "
            "Wikimedia 实拍图）或 tamsel-diagram 纯 SVG。");
  const test::ScopedEnv key("NERITH_IMAGE_API_KEY", "env-key");

  const Json slide = draw({{"model", " custom-model "}});
  EXPECT_EQ(slide["protocol_used"], "gemini");
  // The answer declared image/jpeg, so the format is taken from the bytes.
  EXPECT_EQ(slide["format"], "gif");
  EXPECT_EQ(internet.requests(kGateway).back().path, "/v1/models/custom-model:generateContent");

  // The name has no character that can stay in a file name, so the default fig_schematic is used;
  // with no model set, gpt-image-1 is.
  const Json schematic = tools.call("nerith_generate_paper_schematic", {{"prompt", "p"}, {"output_name", "图一"}});
  EXPECT_EQ(
      schematic,
      Json::object({{"format", "png"},
                    {"hint",
                     "请立即用 read（或委派 visual-critic）检查生成图中的文字拼写、箭头方向、组件对齐与科学忠实度；"
                     "图注中必须明确标注为概念示意图，严禁冒充实测数据图。"},
                    {"latex_include_path", "../figures/fig_schematic.png"},
                    {"model_used", "gpt-image-1"},
                    {"protocol_used", "openai"},
                    {"saved_path", "figures/fig_schematic.png"},
                    {"size_bytes", picture("png").size()},
                    {"status", "ok"}}));
  EXPECT_EQ(read_bytes(root / "figures/fig_schematic.png"), picture("png"));
  EXPECT_EQ(Json::parse(internet.requests(kGateway).back().body)["size"], "1536x1024");

  // Covers the address variable set earlier until the end of the test. A plain http address on a
  // private network is refused by both tools, even when it comes from the environment.
  const test::ScopedEnv remote("NERITH_IMAGE_BASE_URL", "http://192.168.1.5:8000/v1");
  for (const char* tool : {"nerith_ppt_generate_image", "nerith_generate_paper_schematic"}) {
    EXPECT_THAT(tools.error(tool, {{"deck_dir", "d"}, {"prompt", "p"}}), StartsWith("出于安全策略")) << tool;
  }
}

TEST_F(ImageTools, TheDeckMustLieInTheWorkspaceAndOnlyItsCopyMayFail) {
  internet.serve(kGateway, answer_json(openai_answer(picture("png"))));
  configure(Json::object({{"image_base_url", "https://gateway.example/v1"}, {"image_api_key", kKey}}));
  // "./" reduces to nothing and 3 is not a string, so both count as missing. Two dots are refused
  // wherever they stand, even inside a name such as my..deck, and the message repeats the input as
  // given.
  const std::pair<Json, std::string> refused[] = {
      {"./", "缺少必填参数 deck_dir（例如 'ppt-decks/my-talk'）"},
      {3, "缺少必填参数 deck_dir（例如 'ppt-decks/my-talk'）"},
      {"/ppt-decks/talk", "非法 deck_dir 路径: /ppt-decks/talk"},
      {"ppt-decks/../x", "非法 deck_dir 路径: ppt-decks/../x"},
      {"my..deck", "非法 deck_dir 路径: my..deck"},
  };
  for (const auto& [deck, message] : refused) {
    // No prompt is passed, yet the message is about the deck: deck_dir is checked first.
    EXPECT_EQ(tools.error("nerith_ppt_generate_image", {{"deck_dir", deck}}), message) << deck;
  }
  EXPECT_EQ(tools.error("nerith_ppt_generate_image", {{"deck_dir", "d"}, {"prompt", " "}}),
            "缺少必填参数 prompt（请描述要生成的英文/中文画面提示词）");
  // Bad arguments are turned down before the gateway is asked, so they cost no picture.
  EXPECT_THAT(internet.requests(kGateway), IsEmpty());

  const Path outside = app.home() / "outside";
  create_dirs(outside);
  // The path linked/talk has nothing suspicious in its text; only following the link shows that it
  // leaves the workspace. Nothing may be created there before the refusal.
  std::filesystem::create_directory_symlink(outside, root / "linked");
  EXPECT_EQ(tools.error("nerith_ppt_generate_image", {{"deck_dir", "linked/talk"}, {"prompt", "p"}}),
            "Access denied: path is outside allowed directory");
  EXPECT_THAT(list_dir(outside), IsEmpty());

  // A file in place of the folder makes the second copy fail. The picture in assets still counts
  // as success, and images_src is reported regardless.
  put_file(root / "ppt-decks/talk/images", "a file where the copy would go");
  const Json drawn = draw();
  EXPECT_EQ(drawn["images_src"], "../images/ai-visual.png");
  EXPECT_TRUE(is_file(root / "ppt-decks/talk/assets/ai-visual.png"));
  // A lone dot means the workspace itself as the deck, unlike "./" above; assets and images then
  // lie directly in the root.
  EXPECT_EQ(tools.call("nerith_ppt_generate_image",
                       {{"deck_dir", "."}, {"prompt", "p"}, {"output_name", "fig"}})["saved_path"],
            "assets/fig.png");
  EXPECT_EQ(read_bytes(root / "images/fig.png"), picture("png"));
}

}  // namespace
}  // namespace orvanta::media
