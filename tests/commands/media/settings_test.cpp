/*
 * Checks how the image settings are stored and shown, and the helpers that judge a gateway
 * address, choose a protocol and find an image in a reply. The fixture tests save a form through
 * the application, then compare the view it returns with the settings file and the desktop
 * keyring, which hold separate parts of the same form. The remaining tests call the helpers
 * directly on tables of input and expected result.
 */
#include "commands/media/gateway.h"
#include "commands/media/media_test.h"
#include "platform/folders.h"

namespace orvanta::media {
namespace {

using MediaSettings = MediaTest;

// A function and not a constant, so the folder is looked up while the fixture's application exists
// and not during static initialization.
Path settings_file() { return app_config_dir() / "media_settings.json"; }

TEST_F(MediaSettings, KeysLiveInTheKeyringOnlyAndTheFormKeepsOrClearsThem) {
  // Text is trimmed, the address loses its final slash but keeps its capitals, and the protocol
  // becomes lower case. `inherit_llm` is sent as true and comes back false.
  const Json view = save(R"({"inherit_llm": true, "image_base_url": "  https://Gateway.example/v1/ ",
      "image_model": " flux-pro ", "image_protocol": "Gemini", "image_api_key": "  sk-image-0123456789 ",
      "unsplash_api_key": "unsplash-key-42", "pexels_api_key": "short"})"_json);
  // A mask shows the first and last four characters, so `sk-image-0123456789` gives
  // `sk-i****6789`. The five characters of `short` would be given away in full that way, so it is
  // masked as a bare `****`.
  EXPECT_EQ(view, R"({"inherit_llm": false, "image_base_url": "https://Gateway.example/v1", "image_model": "flux-pro",
      "image_protocol": "gemini", "image_has_key": true, "image_key_masked": "sk-i****6789",
      "unsplash_has_key": true, "unsplash_key_masked": "unsp****y-42", "pexels_has_key": true,
      "pexels_key_masked": "****"})"_json);
  // The file is compared as exact text, which pins the member order and the indentation and shows
  // that no trace of a key, not even a mask, is written.
  EXPECT_EQ(read_text(settings_file()), R"({
  "inherit_llm": false,
  "image_base_url": "https://Gateway.example/v1",
  "image_model": "flux-pro",
  "image_protocol": "gemini"
})");
  EXPECT_EQ(keyring_secret("media_image_api_key"), "sk-image-0123456789");
  EXPECT_EQ(keyring_secret("media_unsplash_api_key"), "unsplash-key-42");
  EXPECT_EQ(keyring_secret("media_pexels_api_key"), "short");
  // The search covers the files of the whole profile, so a key that leaked into a log or a
  // temporary file would be found too.
  for (const char* key : {"sk-image-0123456789", "unsplash-key-42"}) {
    EXPECT_THAT(profile_files_holding(app.home(), key), IsEmpty());
  }

  // The masks that the view showed, the short mask and blanks all keep what is stored; only true clears.
  const Json kept = save(R"({"image_api_key": "sk-i****6789", "unsplash_api_key": "****", "pexels_api_key": "  ",
      "clear_unsplash_key": false})"_json);
  EXPECT_EQ(kept["image_key_masked"], "sk-i****6789");
  EXPECT_EQ(keyring_secret("media_unsplash_api_key"), "unsplash-key-42");
  EXPECT_EQ(keyring_secret("media_pexels_api_key"), "short");

  // A clear flag wins over a key typed into the same form: neither new key is stored.
  const Json cleared = save(R"({"image_api_key": "a-new-key-ignored", "clear_image_key": true,
      "clear_pexels_key": true, "pexels_api_key": "pexels-key-1"})"_json);
  EXPECT_EQ(cleared["image_has_key"], false);
  EXPECT_EQ(cleared["image_key_masked"], "");
  EXPECT_EQ(cleared["pexels_has_key"], false);
  // The lookup prints nothing for an account without an entry, so empty text means that the entry
  // is gone.
  EXPECT_EQ(keyring_secret("media_image_api_key"), "");
  // Clearing a key that is already gone is no error, and it leaves the other keys alone.
  EXPECT_EQ(save(R"({"clear_image_key": true})"_json)["unsplash_has_key"], true);
  // The two calls may be evaluated in either order. The save above already left out the plain
  // fields, so saving an empty form changes nothing more.
  EXPECT_EQ(app.call("nerith_media_get_settings"), save(Json::object()));
}

TEST_F(MediaSettings, ARefusedAddressWritesNothing) {
  for (const char* address :
       {"http://10.0.0.5/v1", "http://localhost.example/v1", "http://localhost:80@evil.example/v1",
        "http://localhost:x@evil.example", "ftp://localhost/v1"}) {
    EXPECT_EQ(app.error("nerith_media_save_settings",
                        {{"input", Json::object({{"image_base_url", address}, {"image_api_key", "sk-secret-key"}})}}),
              "出于安全策略，远端生图网关必须使用 https://（仅 localhost / 127.0.0.1 / [::1] 允许 http://）")
        << address;
  }
  // The address is refused before anything is stored, so the key that came in the same form must
  // not have reached the keyring either.
  EXPECT_FALSE(path_exists(settings_file()));
  EXPECT_EQ(keyring_secret("media_image_api_key"), "");
  // A blank address is accepted as not set, and an unknown protocol falls back to `auto` instead
  // of being refused.
  EXPECT_EQ(save(R"({"image_base_url": "   ", "image_protocol": "banana"})"_json)["image_protocol"], "auto");
  EXPECT_EQ(save(R"({"image_base_url": "http://[::1]:8080/v1"})"_json)["image_base_url"], "http://[::1]:8080/v1");
}

TEST_F(MediaSettings, AFileWithOneWrongValueCountsAsAbsent) {
  // A value of the wrong type discards the whole file: with a model of 3, the valid address beside
  // it is lost as well. Trailing text and a byte that is not UTF-8 do the same. An unknown
  // protocol or an extra member is tolerated. Just the members listed on the right are compared.
  const std::pair<const char*, Json> cases[] = {
      {R"({"image_protocol": " OpenAI ", "image_base_url": "https://a.example"})",
       R"({"image_protocol": "openai", "image_base_url": "https://a.example"})"_json},
      {R"({"image_protocol": "dall-e", "extra": 1})", R"({"image_protocol": "auto"})"_json},
      {R"({"image_model": 3, "image_base_url": "https://a.example"})",
       R"({"image_base_url": "", "image_model": ""})"_json},
      {R"({"image_base_url": "https://a.example"} trailing)", R"({"image_base_url": ""})"_json},
      {"{\"image_model\": \"\xff\"}", R"({"image_model": ""})"_json},
      {R"({"inherit_llm": true, "image_model": "m"})", R"({"inherit_llm": false, "image_model": "m"})"_json},
  };
  for (const auto& [text, expected] : cases) {
    // The file changes under the running application, so the view must be read from disk again for
    // each case.
    test::put_file(settings_file(), text);
    const Json view = app.call("nerith_media_get_settings");
    for (const auto& [key, value] : expected.members()) EXPECT_EQ(view[key], value) << text << " " << key;
  }
}

TEST(GatewayAddress, OnlyThisMachineMayBeReachedInPlainHttp) {
  // The scheme is recognised in capitals but returned as written; spaces and the final slash go.
  const std::pair<const char*, const char*> accepted[] = {
      {"  HTTPS://Gateway.example/v1/ ", "HTTPS://Gateway.example/v1"},
      {"http://localhost:8080/v1", "http://localhost:8080/v1"},
      {"http://[::1]/v1", "http://[::1]/v1"},
      {"http://127.0.0.1", "http://127.0.0.1"},
      {"   ", ""},
  };
  for (const auto& [address, checked] : accepted) EXPECT_EQ(check_gateway_url(address), checked) << address;
  for (const char* refused : {"http://localhost.example/v1", "http://10.0.0.5/v1", "http://localhost:x@evil.example",
                              "http://user@127.0.0.1/v1", "gateway.example/v1"}) {
    EXPECT_THAT(test::error_of([&] { check_gateway_url(refused); }), StartsWith("出于安全策略")) << refused;
  }
}

TEST(GatewayProtocol, IsNamedOrReadFromTheAddressAndModel) {
  // The columns are protocol, address, model and expected result. A named protocol wins outright;
  // `banana` counts as unnamed. Next comes the end of the address, so `images/generations` gives
  // `openai` although `gpt-4o-image` alone gives `chat`. `v1beta` does not settle it: there
  // `imagen-3` gives `openai` and a gemini model `gemini`. With no hint at all the result is
  // `openai`.
  const std::array<const char*, 4> cases[] = {
      {"Gemini ", "https://any.example", "x", "gemini"},
      {"auto", "https://gw.example/v1/chat/completions/", "x", "chat"},
      {"", "https://gw.example/v1/images/generations", "gpt-4o-image", "openai"},
      {"auto", "https://gw.example/v1beta", "imagen-3", "openai"},
      {"auto", "https://gw.example/v1beta", "gemini-2.5-flash-image", "gemini"},
      {"auto", "https://generativelanguage.googleapis.com/v1", "Gemini-Pro", "gemini"},
      {"banana", "https://openrouter.ai/api/v1", "any", "chat"},
      {"auto", "https://gw.example/v1", "GPT-4o-Image", "chat"},
      {"auto", "https://gw.example/v1", "dall-e-3", "openai"},
  };
  for (const auto& [protocol, address, model, expected] : cases) {
    EXPECT_EQ(resolve_image_protocol(protocol, address, model), expected) << protocol << " " << address << " " << model;
  }
}

TEST(ImageReferences, AreFoundInDataUrlsAndMarkdownLinks) {
  // A link's title and the spaces around its address are cut off. The plain http link is passed
  // over for the https one after it, and a data URL with just `x` as content for the link behind
  // it. A data URL ends at a quote or a closing bracket; a link that is not closed does not count.
  const std::tuple<const char*, ImageRef::Kind, const char*> cases[] = {
      {R"(see ![a](https://host.example/a.png "A title") here)", ImageRef::Kind::url, "https://host.example/a.png"},
      {"![a](http://host.example/a.png) ![b]( https://host.example/b.png )", ImageRef::Kind::url,
       "https://host.example/b.png"},
      {"here: data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==\" more", ImageRef::Kind::data_url,
       "data:image/png;base64,iVBORw0KGgoAAAANSUhEUg=="},
      {"data:image/png;base64,x ![c](https://host.example/c.png)", ImageRef::Kind::url, "https://host.example/c.png"},
      {"![a](data:image/gif;base64,R0lGODlh)", ImageRef::Kind::data_url, "data:image/gif;base64,R0lGODlh"},
      {"Sorry, cannot draw", ImageRef::Kind::none, ""},
      {"![unclosed](https://host.example/a.png", ImageRef::Kind::none, ""},
  };
  for (const auto& [text, kind, found] : cases) {
    const ImageRef ref = find_image_ref_in_text(text);
    EXPECT_EQ(ref.kind, kind) << text;
    EXPECT_EQ(ref.text, found) << text;
  }
}

TEST(ImageReferences, Base64IsReadWithOrWithoutItsDataUrlPrefix) {
  EXPECT_EQ(decode_base64_image("data:image/png;base64,  R0lGODlh "), "GIF89a");
  EXPECT_EQ(decode_base64_image(" R0lGODlh"), "GIF89a");
  // Spaces around the text are dropped, but one inside it is an error and not skipped.
  EXPECT_THAT(test::error_of([] { decode_base64_image("R0lG ODlh"); }), StartsWith("Base64 图片解码失败: "));
}

}  // namespace
}  // namespace orvanta::media
