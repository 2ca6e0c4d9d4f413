/*
 * Tests the stock image tool against canned replies from Wikimedia Commons, Unsplash and Pexels. A
 * call searches one provider, drops unsuitable results and lists the rest as candidates. If the
 * call also picks an index or names an output, the chosen image is fetched from its own host,
 * checked for type and size, and saved in the deck folder with a credit line. The helpers build
 * Commons replies, and each test swaps the served answers between calls to reach the next case.
 */
#include "commands/media/images.h"
#include "commands/media/media_test.h"
#include "commands/tool_server/tool_test.h"

namespace orvanta::media {
namespace {

using testing::AllOf;

const std::string kCommons = "commons.wikimedia.org";
const std::string kUpload = "upload.wikimedia.org";

// The defaults describe an acceptable photo. Members in more replace them, so each unsuitable page
// differs in one respect only.
Json commons_page(std::string_view title, int width, int height, Args more = {}) {
  Json info = Json::object({{"mime", "image/jpeg"},
                            {"width", width},
                            {"height", height},
                            {"thumburl", fmt::format("https://{}/{}.jpg", kUpload, width)},
                            {"descriptionurl", fmt::format("https://{}/wiki/{}", kCommons, title)}});
  for (auto& [key, value] : more) info.set(key, std::move(value));
  return Json::object({{"title", title}, {"imageinfo", Json::array({info})}});
}

// Commons returns its pages as an object keyed by page id, not as a list.
Json commons_answer(std::vector<Json::Member> pages) {
  return Json::object({{"query", Json::object({{"pages", Json::object(std::move(pages))}})}});
}

class StockTools : public literature::ToolTest {
 protected:
  // Empties the keyring first, so a key on the developer's machine cannot change which provider
  // works.
  StockTools() { test::use_empty_keyring(); }

  Json fetch(Args more) {
    // The spaces around the query are deliberate; replies and request URLs must show it trimmed.
    more.insert(more.end(), {{"deck_dir", "ppt-decks/talk"}, {"query", " LIGO observatory "}});
    return tools.call("nerith_ppt_fetch_stock_image", std::move(more));
  }
};

TEST_F(StockTools, CommonsListsWideHighPhotosFirstAndOneIsDownloadedWithItsCredit) {
  const Json artist = Json::object({{"value", R"(<a href="https://x.example">Some  Artist</a>)"}});
  const Json licence = Json::object({{"value", "CC BY-SA 4.0"}});
  // Three of the six pages survive. The SVG has the wrong type, File:Narrow.jpg is 599 pixels
  // wide, and File:Plain.jpg has a thumbnail without https.
  internet.serve(
      kCommons,
      answer_json(commons_answer({
          {"10", commons_page("File:Tall.jpg", 1200, 1600)},
          {"11", commons_page("File:Wide.jpg", 2000, 1000)},
          {"12", commons_page("File:Hubble Space Telescope.jpg", 3000, 2000,
                              {{"extmetadata", Json::object({{"Artist", artist}, {"LicenseShortName", licence}})}})},
          {"13", commons_page("File:Drawing.svg", 3000, 2000, {{"mime", "image/svg+xml"}})},
          {"14", commons_page("File:Narrow.jpg", 599, 2000)},
          {"15", commons_page("File:Plain.jpg", 3000, 2000, {{"thumburl", "http://upload.example/a.jpg"}})},
      })));
  internet.serve(kUpload, answer_bytes(picture("jpg", 4096), "image/jpeg"));

  // No Flickr host is served: the name is trimmed, lowercased and reported back, while the search
  // itself goes to Commons.
  const Json listed = fetch({{"source", "Flickr "}});
  EXPECT_EQ(listed["status"], "candidates");
  EXPECT_EQ(listed["source"], "flickr");
  EXPECT_EQ(listed["query"], "LIGO observatory");
  // The order is 3000x2000, then 2000x1000, with the 1200x1600 portrait last although it came
  // first in the answer.
  EXPECT_EQ(literature::column(listed["candidates"], "width"), (Texts{"3000", "2000", "1200"}));
  // The artist arrives as HTML with a double space, so the link must be stripped and the space
  // collapsed. The title loses its "File:" prefix.
  EXPECT_EQ(listed["candidates"][0],
            Json::object({{"author", "Some Artist"},
                          {"description", ""},
                          {"height", 2000},
                          {"index", 1},
                          {"license", "CC BY-SA 4.0"},
                          {"source_url", "https://commons.wikimedia.org/wiki/File:Hubble Space Telescope.jpg"},
                          {"title", "Hubble Space Telescope.jpg"},
                          {"width", 3000}}));
  // This page carries no extmetadata, so licence and author fall back to fixed texts.
  EXPECT_EQ(listed["candidates"][1]["license"], "Wikimedia Commons");
  EXPECT_EQ(listed["candidates"][1]["author"], "Unknown");
  EXPECT_THAT(internet.requests(kCommons).at(0).target,
              AllOf(HasSubstr("/w/api.php?action=query&generator=search&gsrnamespace=6&gsrsearch=LIGO%20observatory"),
                    HasSubstr("&gsrlimit=8&prop=imageinfo&iiprop=url%7Csize%7Cmime%7Cextmetadata&iiurlwidth=1600")));
  EXPECT_EQ(internet.requests(kCommons).at(0).get_header_value("User-Agent"),
            "Orvanta/0.1.3 (Velmora Zelmar; local-zelmar-ppt-tool)");

  // Indexes start at 1, so this picks the Hubble photo. With no output name, the file is named
  // after the title, whose own ".jpg" turns into "-jpg" before the extension is added.
  const Json downloaded = fetch({{"download_index", 1}});
  EXPECT_EQ(downloaded["status"], "downloaded");
  EXPECT_EQ(downloaded["saved_path"], "ppt-decks/talk/assets/hubble-space-telescope-jpg.jpg");
  EXPECT_EQ(downloaded["attribution"], "Image: Some Artist / Wikimedia Commons (CC BY-SA 4.0)");
  EXPECT_EQ(downloaded["size_bytes"], 4096);
  EXPECT_EQ(downloaded["candidates"].items().size(), 3);
  // The image is written to images/ as well as assets/, with the same bytes.
  EXPECT_EQ(read_bytes(root / "ppt-decks/talk/images/hubble-space-telescope-jpg.jpg"), picture("jpg", 4096));

  // A name alone also starts a download, while an explicit index of 0 in the next call only lists,
  // despite its name.
  EXPECT_EQ(fetch({{"output_name", " LIGO Site "}})["html_src"], "../assets/ligo-site.jpg");
  EXPECT_EQ(fetch({{"output_name", "x"}, {"download_index", 0}})["status"], "candidates");
  // Values that are not whole positive numbers are ignored, and the call lists candidates instead
  // of failing.
  for (const Json& ignored : {Json("2"), Json(-1), Json(1.5)}) {
    EXPECT_EQ(fetch({{"download_index", ignored}})["status"], "candidates") << ignored;
  }
  // A whole number beyond the three candidates is an error, unlike the ignored values above.
  EXPECT_EQ(tools.error("nerith_ppt_fetch_stock_image", {{"deck_dir", "d"}, {"query", "q"}, {"download_index", 4}}),
            "download_index=4 超出候选数量 (3)");

  // The BMP is a real picture, but its format is not one of the three accepted.
  internet.serve(kUpload, answer_bytes(picture("bmp"), "image/bmp"));
  EXPECT_EQ(tools.error("nerith_ppt_fetch_stock_image", {{"deck_dir", "d"}, {"query", "q"}, {"download_index", 1}}),
            "下载的文件不是有效的 PNG/JPEG/WEBP 图片");
  // An empty result is a normal reply with a hint, whereas the HTTP 503 below is an error.
  internet.serve(kCommons, answer_json(commons_answer({})));
  EXPECT_EQ(fetch({{"download_index", 1}}), R"({"hint": "未找到高分辨率横屏图片，建议换更宽泛的英文关键词重试。",
      "query": "LIGO observatory", "source": "wikimedia", "status": "no_results"})"_json);
  internet.serve(kCommons, answer_status(503));
  EXPECT_EQ(tools.error("nerith_ppt_fetch_stock_image", {{"deck_dir", "d"}, {"query", "q"}}),
            "Wikimedia Commons 返回 HTTP 503 Service Unavailable");
}

TEST_F(StockTools, ADownloadStopsAtSixteenMebibytesWithOrWithoutALength) {
  internet.serve(kCommons, answer_json(commons_answer({{"1", commons_page("File:Big.jpg", 4000, 3000)}})));
  const auto download = [&] { return fetch({{"download_index", 1}}); };
  // Exactly the limit is still allowed.
  internet.serve(kUpload, answer_bytes(picture("jpg", kMaxImageBytes), "image/jpeg"));
  EXPECT_EQ(download()["size_bytes"], kMaxImageBytes);

  // 20,000,000 bytes is more than 16 MiB, which is 16,777,216.
  internet.serve(kUpload, answer_bytes(picture("jpg", 20'000'000), "image/jpeg"));
  EXPECT_EQ(test::error_of(download), "远端图片超过 16 MB 限制");
  // A chunked reply announces no length, so the tool can only notice the excess by counting as
  // data arrives.
  internet.serve(kUpload, [](const auto&, httplib::Response& response) {
    response.set_chunked_content_provider("image/jpeg", [](size_t offset, httplib::DataSink& sink) {
      const std::string piece = picture("jpg", 1 << 20);
      // Pieces of 1 MiB go out at offsets 0 to 16 MiB, 17 in all, which is one more than the limit
      // allows.
      if (offset < kMaxImageBytes + piece.size()) return sink.write(piece.data(), piece.size());
      sink.done();
      return true;
    });
  });
  EXPECT_EQ(test::error_of(download), "远端图片超过 16 MB 限制");
  // The file from the first download is still whole, so the two refused ones did not overwrite or
  // truncate it.
  EXPECT_EQ(read_bytes(root / "ppt-decks/talk/assets/big-jpg.jpg").size(), kMaxImageBytes);
}

TEST_F(StockTools, UnsplashAndPexelsAskForSixWithTheirOwnKeys) {
  EXPECT_EQ(tools.error("nerith_ppt_fetch_stock_image", {{"deck_dir", "d"}, {"query", "q"}, {"source", " Pexels "}}),
            "尚未配置 Pexels API Key（可在「模型配置 → 生图与素材」填写，或改用 source='wikimedia' 免 Key 检索）");
  // The first key is saved with spaces around it, and the Authorization header below must carry it
  // without them.
  app.call("nerith_media_save_settings",
           {{"input", R"({"unsplash_api_key": " unsplash-key-0001 ", "pexels_api_key": "pexels-key-0001"})"_json}});
  // The first result is skipped because its image URL is not https. The second gives no size, so
  // the reply reports 1600x900.
  internet.serve("api.unsplash.com", answer_json(R"({"results": [
      {"alt_description": "An interferometer arm", "urls": {"regular": "http://images.example/plain.jpg"}},
      {"alt_description": "An interferometer arm at dusk", "user": {"name": "Ana"},
       "links": {"html": "https://unsplash.com/photos/1"}, "urls": {"regular": "https://images.example/1.png"}}]})"_json));
  internet.serve("images.example", answer_bytes(picture("png"), "image/png"));
  const Json unsplash = fetch({{"source", "unsplash"}, {"output_name", "arm"}});
  EXPECT_EQ(unsplash["attribution"], "Image: Ana / Unsplash (Unsplash License)");
  EXPECT_EQ(unsplash["width"], 1600);
  EXPECT_EQ(unsplash["height"], 900);
  const auto asked = internet.requests("api.unsplash.com");
  EXPECT_EQ(asked.at(0).target, "/search/photos?query=LIGO%20observatory&orientation=landscape&per_page=6");
  EXPECT_EQ(asked.at(0).get_header_value("Authorization"), "Client-ID unsplash-key-0001");
  // The key belongs to the search API and must not be sent on to the host that serves the image.
  EXPECT_FALSE(internet.requests("images.example").at(0).has_header("Authorization"));

  // A blank environment variable must not hide the saved key. The guard has to stay alive until
  // the search below has run.
  const test::ScopedEnv blank("PEXELS_API_KEY", "  ");
  internet.serve("api.pexels.com", answer_json(R"({"photos": [{"alt": "Mirror", "photographer": "Bo", "width": 4000,
      "height": 3000, "url": "https://www.pexels.com/photo/2", "src": {"large": "https://images.example/2.png"}}]})"_json));
  const Json pexels = fetch({{"source", "pexels"}});
  EXPECT_EQ(pexels["candidates"][0]["title"], "Mirror");
  // Pexels takes the bare key, without a prefix like the Client-ID that Unsplash expects.
  EXPECT_EQ(internet.requests("api.pexels.com").at(0).get_header_value("Authorization"), "pexels-key-0001");
  EXPECT_EQ(internet.requests("api.pexels.com").at(0).target,
            "/v1/search?query=LIGO%20observatory&orientation=landscape&per_page=6");
}

}  // namespace
}  // namespace orvanta::media
