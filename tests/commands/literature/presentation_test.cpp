#include "base/crypto.h"
#include "literature_test.h"

namespace orvanta::literature {
namespace {

// The page mixes what must be found with what must be left out: a formula image, a logo, a picture
// used in two figures, a figure within a figure, an empty table row and a table without a caption.
// The version v2 appears in image paths and nowhere else.
const std::string kPage = R"(<h2>Results</h2><p>Text</p>
<figure><img src="short.png"><figcaption>Fig. 9</figcaption></figure>
<figure><img src="logo.png"><img class="ltx_math" src="f.svg"><IMG SRC='Loss.png'><figcaption>Figure 2: Loss</figcaption></figure>
<figure><figure><img src="2401.12345v2/a.png"><figcaption>(a) The left panel</figcaption></figure>
  <img src="2401.12345v2/b.png"><img src="Loss.png"><figcaption>Figure 1: <b>Overview</b> of it</figcaption></figure>
<figure><figcaption>Table 1</figcaption><table><thead><tr><th>Net</th><TD class="x">p < 1</TD></tr></thead>
  <tr></tr><tr><td>A</td><td></td></tr></table></figure>
<figure><table><tr><td>no caption</td></tr></table></figure>)";

// An item as the commands take it; the index comes back with each figure and tells which paper it
// belongs to.
Json item(size_t index, Args more) {
  more.insert(more.end(), {{"paper_id", "p"}, {"paper_title", "T"}, {"paper_index", index}});
  return Json::object(std::move(more));
}

class Presentation : public LiteratureTest {
 protected:
  // Registers the handler and returns the arguments in one step. As an argument it is evaluated
  // before the command runs, so the handler is in place in time.
  Args image_request(const test::HttpHandler& handler, const std::string& name = "x") {
    internet.serve(kArxiv, handler);
    return {{"url", "https://arxiv.org/html/2401.12345/" + name}};
  }
};

TEST_F(Presentation, TheSourceHasTextFiguresAndTables) {
  // The first link merely has arxiv.org in the path of another host, so its id must not be used;
  // the second link gives the paper.
  internet.serve(kOpenAlex,
                 reply(R"({"id": "W1", "best_oa_location": {"pdf_url": "https://e.org/arxiv.org/abs/1111.1111"},
    "open_access": {"oa_url": "https://arxiv.org/pdf/2401.12345.pdf"}})"));
  // The first matching entry wins. The redirect leads to a page with figures, yet the result below
  // is null, because it leaves the HTML view.
  internet.serve(kArxiv, routes({{"/html/2401.12345", reply(kPage)},
                                 {"/html/2401.0000", redirect("/abs/2401.0000")},
                                 {"/abs/", reply(kPage)},
                                 {"/html/2401.9999", reply(std::string(4'000'001, ' '))}}));
  EXPECT_EQ(app.call("nerith_presentation_source", {{"item", item(0, {})}}), nullptr);
  EXPECT_THAT(targets(""), IsEmpty());

  const Json source = app.call("nerith_presentation_source", {{"item", item(3, {})}, {"doi", "10.1/ab"}});
  // The version link is worked out from the image paths. An empty cell stays as an empty text so
  // that the columns keep their places.
  expect_members(source, R"({"version_url": "https://arxiv.org/html/2401.12345v2", "sections": ["Results"],
    "truncated": false, "tables": [["Table 1", [["Net", "p < 1"], ["A", ""]]]]})"_json);
  EXPECT_THAT(source["text"].text(), StartsWith("## Results\nText"));
  // A path that starts with the versioned id is resolved against /html/, a plain name against the
  // paper's own folder. Figure 1 comes first although the page has it after Figure 2.
  EXPECT_THAT(column(source["figures"], "image_url"),
              ElementsAre("https://arxiv.org/html/2401.12345v2/a.png", "https://arxiv.org/html/2401.12345v2/b.png",
                          "https://arxiv.org/html/2401.12345/Loss.png"));
  // Figure 1 holds three images, but the one it shares with Figure 2 is not counted, hence two
  // panels.
  expect_members(source["figures"][1], R"({"paper_index": 3, "caption": "Figure 1: Overview of it [panel 2/2]",
    "source": "https://arxiv.org/html/2401.12345/"})"_json);

  EXPECT_EQ(app.call("nerith_presentation_source", {{"item", item(0, {{"arxiv_id", "arXiv:2401.0000"}})}}), nullptr);
  EXPECT_EQ(app.error("nerith_presentation_source", {{"item", item(0, {{"url", "arxiv.org/html/2401.9999/x1.png"}})}}),
            "arXiv HTML 超过可处理大小");
}

TEST_F(Presentation, EachPaperGivesTwoFiguresFromArxivOrItsMirror) {
  // The empty text is part of every path, so arXiv answers for other papers too, but without
  // figures; that sends the first item to the mirror.
  internet.serve(kArxiv, routes({{"/html/2401.12345/", reply(kPage)}, {"", reply("no figures")}}));
  internet.serve(kAr5iv, routes({{"/html/hep-th/9901001/", reply(kPage)}}));
  const Json items = Json::array({item(0, {{"url", "https://arxiv.org/abs/hep-th/9901001/x?y"}}), item(1, {}),
                                  item(2, {{"arxiv_id", "none"}}), item(3, {{"arxiv_id", "2401.12345"}})});
  const Json figures = app.call("nerith_extract_paper_figures", {{"items", items}});
  // Two figures per paper, although the page offers three. The items without a usable id are
  // passed over without failing the rest.
  EXPECT_THAT(column(figures, "paper_index"), ElementsAre("0", "0", "3", "3"));
  EXPECT_EQ(figures[0]["source"], "https://ar5iv.labs.arxiv.org/html/hep-th/9901001/");
}

TEST_F(Presentation, ImagesComeFromTheHtmlViewOnly) {
  // The type is lowered and loses its parameter before it goes into the data URL.
  EXPECT_EQ(app.call("nerith_presentation_image", image_request(reply("abc", "Image/JPEG; q=1"))),
            "data:image/jpeg;base64,YWJj");
  EXPECT_EQ(app.error("nerith_presentation_image", {{"url", "no url"}}), "无效的原图链接");
  // Scheme and host must both match, and the path must not climb out of /html/.
  for (const char* url : {"http://arxiv.org/html/x", "https://e.org/html/x", "https://arxiv.org/html/../abs/x"}) {
    EXPECT_EQ(app.error("nerith_presentation_image", {{"url", url}}), "原图须来自 arXiv HTML") << url;
  }
  // Text that begins like an SVG is parsed as one even if the server calls it a PNG.
  const std::pair<test::HttpHandler, const char*> failures[] = {
      {status(404), "无法读取原图"},
      {redirect("https://e.org/html/x"), "无法读取原图"},
      {reply("GIF", "image/gif"), "不支持该原图格式"},
      {reply(std::string(8'000'001, 'x'), "image/png"), "原图超过可嵌入大小"},
      {reply("<svg", "image/png"), "解析 arXiv SVG 原图失败: "},
      {reply("", "image/svg+xml"), "解析 arXiv SVG 原图失败: "},
      {reply("\xFF", "image/svg+xml"), "SVG 文本编码无效: "},
  };
  for (const auto& [handler, error] : failures) {
    // Just the beginning is compared, as a parser's own message may follow the colon.
    EXPECT_THAT(app.error("nerith_presentation_image", image_request(handler)), StartsWith(error));
  }
  // Covers the refused link and the redirect: neither may lead to a request to the other host.
  EXPECT_THAT(targets("e.org"), IsEmpty());
}

TEST_F(Presentation, AnSvgIsDrawnWithinTheSizeLimits) {
  const auto draw = [&](std::string_view attributes, std::string_view content = "") {
    const std::string svg = fmt::format("\n<svg xmlns='http://www.w3.org/2000/svg' {}>{}</svg>", attributes, content);
    const Json url = app.call("nerith_presentation_image", image_request(reply(svg, "text/plain"), "x.SVG"));
    return base64_decode(strip_prefix(url.text(), "data:image/png;base64,").value());
  };
  // 100 by 50 is enlarged to a width of 640. At that width 100 by 1000 would be 6400 high, so the
  // height stops at 2000 and the width becomes 200. For 10 by 1e9 nothing would be left of the
  // width, so it is held at 120 and the proportions are given up.
  const std::tuple<const char*, int, int> cases[] = {{"width='100' height='50'", 640, 320},
                                                     {"viewBox='0 0 1000 100'", 2000, 200},
                                                     {"width='100' height='1000'", 200, 2000},
                                                     {"width='10' height='1e9'", 120, 2000}};
  for (const auto& [attributes, width, height] : cases) {
    // A PNG holds its width and height as two big-endian numbers of four bytes from byte 16 on.
    EXPECT_EQ(hex_encode(draw(attributes).substr(16, 8)), fmt::format("{:08x}{:08x}", width, height)) << attributes;
  }
  const std::string blank = draw("width='9' height='9'");
  const std::string drawn = draw("width='9' height='9'", "<circle r='5'/>");
  // Without this check the last comparison would prove nothing, since it relies on the circle
  // being visible.
  EXPECT_NE(drawn, blank);
  const Path local = test::put_file(app.home() / "private.png", drawn);
  // The file exists and holds a visible picture, so a blank result means that the renderer did not
  // load it.
  EXPECT_EQ(draw("width='9' height='9'", fmt::format("<image href='file://{}' width='9' height='9'/>", local)), blank);
}

}  // namespace
}  // namespace orvanta::literature
