#include "commands/library/import/pdf_download.h"
#include "commands/paper/paper.h"
#include "library_fixture.h"
#include "support/stand_in_internet.h"

namespace orvanta::library {
namespace {

constexpr char kPdf[] = "%PDF-1.7 content";

class PdfImport : public LibraryTest {
 protected:
  /// A PDF that the user chose in the dialog.
  Path pdf_named(const std::string& name) {
    const Path file = test::put_file(app.home() / name, kPdf);
    app.app().fs_scope().allow_file(file);
    return file;
  }
  Json import(const Path& file) { return app.call("library_import_pdf", {{"sourcePath", file}}); }
  static std::string stored_name(const Json& paper) { return paper["pdf_path"].get<Path>().filename(); }
};

TEST_F(PdfImport, CopiesTheFileUnderASafeName) {
  const Json paper = import(pdf_named("深度学习-综述_v2 (2020).final.pdf"));
  expect_members(paper, R"({"title": "深度学习 综述 v2 (2020).final", "venue": "本地 PDF", "tags": ["本地PDF"]})"_json);
  EXPECT_EQ(stored_name(paper).substr(36), "_深度学习-综述_v2__2020__final.pdf");
  EXPECT_EQ(read_bytes(library_paths().pdfs / stored_name(paper)), kPdf);

  const std::string longest = stored_name(import(pdf_named(join(TextList(60, "𠮷"), "") + ".pdf")));
  EXPECT_EQ(longest.size(), 253);
  EXPECT_TRUE(is_valid_utf8(longest));

  EXPECT_EQ(app.call("library_import_pdf", {{"sourcePath", pdf_named("a.pdf")}, {"titleHint", " T "}})["title"], "T");
  EXPECT_EQ(app.error("library_import_pdf", {{"sourcePath", app.home()}}),
            fmt::format("PDF 文件不存在: {}", app.home()));
}

TEST_F(PdfImport, AttachingReplacesTheOldFileAndItsIndex) {
  const std::string id = import(pdf_named("old.pdf"))["id"].text();
  app.call("library_index_paper_pages", index_args(id, {"old text"}, "[[1, 0]]"_json));

  const Json paper = app.call("library_attach_pdf", {{"paperId", id}, {"sourcePath", pdf_named("new.pdf")}});

  expect_members(paper, R"({"is_indexed": false, "page_count": 0})"_json);
  EXPECT_TRUE(stored_name(paper).ends_with("_new.pdf") && is_file(paper["pdf_path"].text()));
  EXPECT_EQ(stored_pdf_count(), 1);
  EXPECT_EQ(count("paper_chunks") + count("paper_chunk_vecs") + count("paper_chunk_embeddings"), 0);
  EXPECT_EQ(app.error("library_attach_pdf", {{"paperId", "x"}, {"sourcePath", pdf_named("a.pdf")}}), "文献不存在: x");
}

TEST_F(PdfImport, ReadsOnlyAChosenOrAllowedPdfThatIsNoSecret) {
  const std::string id = import(pdf_named("old.pdf"))["id"].text();
  const Path project = app.open_project();
  const Path key = test::put_file(app.home() / ".ssh/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----");
  const Path unchosen = test::put_file(app.home() / "elsewhere/paper.pdf", kPdf);
  const Path disguised = test::put_file(project / "notes.pdf", "plain text");
  std::filesystem::create_symlink(key, project / "link.pdf");
  const std::string outside = "Access denied: path is outside authorized directories";
  const std::pair<Path, std::string> cases[] = {
      {key, outside},
      {"/proc/self/environ", outside},
      {unchosen, outside},
      {project / "link.pdf", "Access denied: symlink target is outside permitted scope"},
      {disguised, fmt::format("不是有效的 PDF 文件（缺少 %PDF- 文件头）: {}", disguised)},
  };
  for (const auto& [source, refusal] : cases) {
    EXPECT_EQ(app.error("library_import_pdf", {{"sourcePath", source}}), refusal) << source;
    EXPECT_EQ(app.error("library_attach_pdf", {{"paperId", id}, {"sourcePath", source}}), refusal) << source;
  }
  // Even a key that the user chose stays out, and a PDF in the open project needs no dialog.
  app.app().fs_scope().allow_file(key);
  EXPECT_EQ(app.error("library_import_pdf", {{"sourcePath", key}}),
            "Access denied: sensitive system or credential directory");
  EXPECT_EQ(import(test::put_file(project / "in.pdf", kPdf))["title"], "in");
  EXPECT_EQ(stored_pdf_count(), 2);
}

class PdfDownload : public LibraryTest {
 protected:
  /// The host answers with the status, type and body, or the redirect, that the query asks for.
  PdfDownload() {
    internet.serve("papers.example", [](const httplib::Request& request, httplib::Response& response) {
      const auto asked = [&](const char* name, const char* fallback) {
        return request.has_param(name) ? request.get_param_value(name) : fallback;
      };
      if (request.has_param("to")) return response.set_redirect(asked("to", ""));
      if (const int hops = std::stoi(asked("hops", "0")))
        return response.set_redirect(fmt::format("/?hops={}", hops - 1));
      response.status = std::stoi(asked("status", "200"));
      response.set_content(asked("body", kPdf), asked("type", "Application/PDF; x=1"));
    });
  }

  static std::string url(const QueryParameters& query = {}) { return with_query("https://papers.example/", query); }
  static Args found_paper(const std::optional<std::string>& pdf_url) {
    return {
        {"paper", paper::NerithPaper{.id = "p", .title = "T", .pdf_url = pdf_url, .url = "page", .source = "dblp"}}};
  }

  void expect_refused(const std::string& address, const std::string& message) {
    EXPECT_THAT(app.error("library_download_and_add_pdf", found_paper(address)), StartsWith(message)) << address;
    EXPECT_THAT(app.error("library_download_pdf_for_paper", {{"paperId", "p"}, {"pdfUrl", address}}),
                StartsWith(message));
    EXPECT_EQ(stored_pdf_count() + count("papers"), 0) << address;
  }

  test::StandInInternet internet;
};

TEST_F(PdfDownload, RefusesPrivateAddressesByNameByNumberAndAfterARedirect) {
  const test::LocalServer inside([](const auto&, auto& response) { response.set_content(kPdf, "application/pdf"); });
  internet.resolve("mixed.example", {"8.8.8.8", "192.168.1.5"});
  const std::pair<std::string, std::string> cases[] = {
      {fmt::format("http://LocalHost:{}/", inside.port()), "拒绝访问本地或内网主机名: localhost"},
      {"https://mixed.example/", "拒绝解析到内网/保留 IP 的域名: mixed.example"},
      {inside.url("/"), "拒绝访问内网或受限 IP 地址: 127.0.0.1"},
      {fmt::format("http://0x7f.1:{}/", inside.port()), "拒绝访问内网或受限 IP 地址: 127.0.0.1"},
      {"http://[fd00::1]/", "拒绝访问内网或受限 IPv6 地址: fd00::1"},
      {"file:///etc/passwd", "仅支持 http/https PDF 下载链接，已拒绝: file"},
      {"https://me@papers.example/", "拒绝包含凭据 (userinfo) 的下载链接"},
  };
  for (const auto& [address, message] : cases) {
    expect_refused(address, message);
    expect_refused(url({{"to", address}}), message);
  }
  EXPECT_TRUE(inside.requests().empty());
}

TEST_F(PdfDownload, RefusesWhatIsNoPdf) {
  expect_refused("no address", "无效的 PDF 下载链接: ");
  expect_refused(url({{"hops", "6"}}), "PDF 下载重定向次数超过上限 (5 次)");
  expect_refused(url({{"status", "300"}}), "重定向响应缺少 Location 头");
  expect_refused(url({{"status", "403"}}), "PDF 下载失败，HTTP 状态码: 403");
  expect_refused(url({{"type", "text/html; charset=utf-8"}}),
                 "链接返回了非 PDF 内容类型 (text/html)，可能为网页跳转或付费墙");
  expect_refused(url({{"type", "application/zip"}}), "不支持的 PDF 响应内容类型: application/zip");
  expect_refused(url({{"body", "<html></html>"}}), "下载内容不是有效的 PDF 文件（缺少 %PDF- 文件头）");
  expect_refused(url({{"body", "%PDF-1"}}), "下载内容过短或不是有效的 PDF 文件（缺少 %PDF- 文件头）");
}

TEST_F(PdfDownload, StopsAtTheSizeLimit) {
  EXPECT_EQ(download_pdf_guarded(url(), 16), kPdf);
  EXPECT_EQ(test::error_of([&] { download_pdf_guarded(url(), 15); }), "PDF 文件大小 (16 bytes) 超过上限 (15 bytes)");
  internet.serve("endless.example", [](const auto&, httplib::Response& response) {
    response.set_chunked_content_provider("application/pdf", [](size_t, auto& sink) { return sink.write(kPdf, 16); });
  });
  EXPECT_EQ(test::error_of([] { download_pdf_guarded("https://endless.example/", 100); }),
            "PDF 文件大小超过上限 (100 bytes)");
}

TEST_F(PdfDownload, AddsASearchResultAndKeepsTheUsersTags) {
  expect_members(app.call("library_download_and_add_pdf", found_paper(" ")),
                 R"({"id": "p", "pdf_path": null, "source_url": "page", "tags": ["dblp"]})"_json);
  app.call("library_update_paper_meta", {{"paperId", "p"}, {"tags", TextList{"mine"}}});

  const Json paper = app.call("library_download_and_add_pdf", found_paper(url({{"hops", "5"}})));

  EXPECT_EQ(paper["tags"], R"(["mine", "dblp"])"_json);
  EXPECT_EQ(read_bytes(paper["pdf_path"].text()), kPdf);
  EXPECT_EQ(internet.requests().back().get_header_value("User-Agent"), "Orvanta/0.1.3");
}

TEST_F(PdfDownload, NeverReplacesAStoredPdfNorLeavesASpareFile) {
  const Args request = {{"paperId", "p"}, {"pdfUrl", url()}};
  EXPECT_EQ(app.error("library_download_pdf_for_paper", request), "文献不存在: p");
  add_paper("p");
  auto racing = app.start("library_download_pdf_for_paper", request);
  const Json paper = app.call("library_download_pdf_for_paper", request);
  EXPECT_EQ(racing.get(), paper);
  EXPECT_EQ(paper["pdf_url"], url());
  EXPECT_EQ(read_bytes(paper["pdf_path"].text()), kPdf);
  EXPECT_EQ(stored_pdf_count(), 1);
}

}  // namespace
}  // namespace orvanta::library
