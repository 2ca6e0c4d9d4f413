/*
 * Checks the two settings actions that contact a gateway before anything is saved: drawing a trial
 * picture and listing models. Each test sets what a host answers, sends a form to the application,
 * and then examines the result and, where it matters, the request that the host received. A
 * missing or refused address is an error, whereas a missing key or a failing gateway comes back as
 * an ordinary result with `ok` false and a message. The last test gives a listing straight to the
 * parser.
 */
#include "commands/media/media_test.h"
#include "commands/media/models.h"

namespace orvanta::media {
namespace {

using SettingsTrial = MediaTest;

// The bare host name, under which answers are set and requests are looked up; `form` fills in the
// full address on the same host.
const std::string kGateway = "gateway.example";

/// The settings form with the gateway's address, and the given members over it.
Json form(Args more) {
  // The default address is set first so that a member of the same name in `more` replaces it.
  Json input = Json::object({{"image_base_url", "https://gateway.example/v1"}});
  for (auto& [key, value] : more) input.set(key, std::move(value));
  return input;
}

TEST_F(SettingsTrial, ATrialPictureUsesTheFormAndWritesNothing) {
  EXPECT_EQ(app.error("nerith_media_test_image", {{"input", form({{"image_base_url", " "}})}}), "请填写 API Base URL");
  EXPECT_THAT(app.error("nerith_media_test_image", {{"input", form({{"image_base_url", "http://192.168.1.5/v1"}})}}),
              StartsWith("出于安全策略"));
  Json keyless = app.call("nerith_media_test_image", {{"input", form({})}});
  // The latency differs from run to run, so it is taken out before the rest is compared as a
  // whole.
  keyless.erase("latency_ms");
  EXPECT_EQ(keyless,
            R"({"ok": false, "protocol_used": "openai", "model_used": "gpt-image-1",
                "endpoint": "https://gateway.example/v1", "mime": null, "size_bytes": null, "preview_data_url": null,
                "message": "请先填写 API Key"})"_json);
  // Neither the two refused addresses nor the missing key led to a request.
  EXPECT_THAT(internet.requests(kGateway), IsEmpty());

  save(form({{"image_api_key", "sk-stored-key-0001"}}));
  internet.serve(
      kGateway,
      answer_json(Json::object(
          {{"data", Json::array({Json::object({{"b64_json", base64_encode(picture("png", 600 * 1024))}})})}})));
  // The form carries the mask of the stored key, its first four and last four characters, which
  // stands for the stored key; the header checked below has the full one.
  const Json tried = app.call("nerith_media_test_image", {{"input", form({{"image_api_key", "sk-s****0001"}})}});
  EXPECT_EQ(tried["ok"], true);
  EXPECT_EQ(tried["endpoint"], "https://gateway.example/v1/images/generations");
  EXPECT_EQ(tried["mime"], "image/png");
  // The picture is 600 * 1024 bytes, which gives 600 KB, so a KB is 1024 bytes here.
  EXPECT_EQ(tried["message"], "生图成功（PNG，600 KB，协议：openai）");
  EXPECT_THAT(tried["preview_data_url"].text(), StartsWith("data:image/png;base64,iVBORw0KGgo"));
  // The latest request is the trial's own.
  const httplib::Request asked = internet.requests(kGateway).back();
  EXPECT_EQ(asked.get_header_value("Authorization"), "Bearer sk-stored-key-0001");
  EXPECT_EQ(Json::parse(asked.body)["size"], "1024x1024");

  // The clear flag counts for this trial, which runs as if there were no key, but the keyring
  // still holds it afterwards.
  EXPECT_EQ(app.call("nerith_media_test_image", {{"input", form({{"clear_image_key", true}})}})["message"],
            "请先填写 API Key");
  EXPECT_EQ(keyring_secret("media_image_api_key"), "sk-stored-key-0001");
}

TEST_F(SettingsTrial, ALargePictureHasNoPreviewAndAFailingGatewayIsAResult) {
  internet.serve(
      kGateway,
      answer_json(Json::object(
          {{"data", Json::array({Json::object({{"b64_json", base64_encode(picture("jpg", 5'000'000))}})})}})));
  const Json large = app.call("nerith_media_test_image", {{"input", form({{"image_api_key", "k"}})}});
  EXPECT_EQ(large["mime"], "image/jpeg");
  EXPECT_EQ(large["size_bytes"], 5'000'000);
  EXPECT_TRUE(large["preview_data_url"].is_null());
  // 5,000,000 / 1024 is 4882.8, shown rounded as 4883. The picture is reported in full although it
  // is too large for a preview.
  EXPECT_EQ(large["message"], "生图成功（JPG，4883 KB，协议：openai）");

  // Serving the host again replaces its earlier answer.
  internet.serve(kGateway, answer_status(500, "upstream down"));
  const Json failed = app.call("nerith_media_test_image", {{"input", form({{"image_api_key", "k"}})}});
  EXPECT_EQ(failed["ok"], false);
  EXPECT_THAT(failed["message"].text(),
              StartsWith("AI 生图接口 (https://gateway.example/v1/images/generations, model=gpt-image-1) 返回 HTTP "
                         "500：upstream down。"));
  // A failure reports the base address from the form, while a success reports the full address
  // that was asked, ending in `/images/generations`.
  EXPECT_EQ(failed["endpoint"], "https://gateway.example/v1");
}

TEST_F(SettingsTrial, ModelsAreListedWithThoseThatDraw) {
  const Json gemini_list = R"({"models": [
      {"name": "models/imagen-3.0-generate-002", "supportedGenerationMethods": ["predict"]},
      {"name": "models/gemini-2.0-flash", "supportedGenerationMethods": ["generateContent"]},
      {"name": "models/gemini-2.0-flash"}]})"_json;
  internet.serve("generativelanguage.googleapis.com", answer_json(gemini_list));
  const Json listed = app.call("nerith_media_list_models",
                               {{"input", form({{"image_base_url", "https://generativelanguage.googleapis.com/v1beta"},
                                                {"image_api_key", "g-key"}})}});
  EXPECT_EQ(listed["endpoint"], "https://generativelanguage.googleapis.com/v1beta/models");
  // The `models/` prefix is removed, the model listed twice appears once, and the names are
  // sorted.
  EXPECT_EQ(listed["models"], R"(["gemini-2.0-flash", "imagen-3.0-generate-002"])"_json);
  EXPECT_EQ(listed["image_models"], R"(["imagen-3.0-generate-002"])"_json);
  EXPECT_EQ(listed["message"], "已获取 2 个模型（含 1 个生图）");
  const httplib::Request asked = internet.requests("generativelanguage.googleapis.com").back();
  EXPECT_EQ(asked.get_header_value("x-goog-api-key"), "g-key");
  // The key goes out in the Gemini header alone, without a bearer header beside it.
  EXPECT_FALSE(asked.has_header("Authorization"));

  // A Gemini-looking address that refuses the Gemini header is asked once more with a bearer key, when detected.
  internet.serve(kGateway, [](const httplib::Request& request, httplib::Response& response) {
    // `answer_status` returns a handler, which is called on the spot to fill in this response.
    if (request.has_header("x-goog-api-key")) return answer_status(403, "wrong header")(request, response);
    response.set_content(R"({"data": [{"id": "flux-dev"}, {"id": "gpt-4o"}]})", "application/json");
  });
  const Json address = form({{"image_base_url", "https://gateway.example/v1beta"}, {"image_api_key", "k"}});
  // This form names no protocol, so the 403 leads to a second request with the bearer key, whose
  // answer is the one listed.
  EXPECT_EQ(app.call("nerith_media_list_models", {{"input", address}})["image_models"], R"(["flux-dev"])"_json);
  Json named = address;
  named.set("image_protocol", "gemini");
  // With `gemini` named in the form there is no second request, and the 403 itself is reported.
  EXPECT_EQ(app.call("nerith_media_list_models", {{"input", named}})["message"], "鉴权失败 (HTTP 403): wrong header");

  // The body of a refusal is trimmed and quoted, an empty body leaves the bare status, and an
  // empty list fails even though the request succeeded.
  const std::pair<test::HttpHandler, const char*> failures[] = {
      {answer_status(401, "  invalid key  "), "鉴权失败 (HTTP 401): invalid key"},
      {answer_status(502), "HTTP 502"},
      {answer_json(Json::array()), "接口未返回可用模型"},
  };
  for (const auto& [handler, message] : failures) {
    internet.serve(kGateway, handler);
    // No key is typed or stored here, yet the gateway is asked: unlike a trial picture, a listing
    // does not require a key.
    const Json failed = app.call("nerith_media_list_models", {{"input", form({})}});
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["message"], message);
    EXPECT_EQ(failed["models"], Json::array());
  }
  internet.serve(kGateway, answer_bytes("not json", "text/plain"));
  EXPECT_THAT(app.call("nerith_media_list_models", {{"input", form({})}})["message"].text(),
              StartsWith("响应不是有效 JSON: "));
}

TEST(ModelList, NamesAndDescriptionsTellTheModelsThatDraw) {
  // `image` in a name is not enough for an embedding model, as v1 shows, but a stated type of
  // `Image` is, as v2 shows. Letter case does not matter in these descriptions. A plain string is
  // trimmed and loses its prefix; `models/` leaves nothing and is dropped, as is the number 7.
  Json items = R"([
      {"id": "vendor/some-model", "architecture": {"output_modalities": ["text", "Image"]}},
      {"id": "text-embedding-image-v1"},
      {"id": "text-embedding-image-v2", "type": "Image"},
      {"id": "vendor/pic", "sub_type": "Image-Generation"},
      " models/dall-e-3 ", "models/", 7])"_json;
  // The numbers are padded to three digits so that sorting as text keeps them in order.
  for (int i = 0; i < 600; ++i) items.push_back(fmt::format("zz-model-{:03}", i));
  const ModelList list = parse_model_list(Json::object({{"data", items}}));
  EXPECT_EQ(list.models.size(), 500);
  // Five names from the list above sort ahead of the `zz` ones, which leaves 495 of the 500
  // places: 000 to 494.
  EXPECT_EQ(list.models.back(), "zz-model-494");
  EXPECT_THAT(list.image_models, ElementsAre("dall-e-3", "text-embedding-image-v2", "vendor/pic", "vendor/some-model"));
}

}  // namespace
}  // namespace orvanta::media
