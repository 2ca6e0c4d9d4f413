#include <gmock/gmock.h>

#include "base/text.h"
#include "base/zip.h"
#include "commands/latex/main_file.h"
#include "commands/templates/fetch.h"
#include "commands/templates/formatting_copy.h"
#include "platform/folders.h"
#include "shell/resources.h"
#include "support/papers.h"
#include "support/stand_in_internet.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;
using templates::prepare_latex_format;

constexpr size_t kMebibyte = 1024 * 1024;
const std::string kDocument = article("Text.");

// Compressed sizes and checksums come out right here, so tests that need false ones patch the
// finished bytes.
std::string zip_of(const FileTexts& files) {
  ZipWriter writer;
  for (const auto& [name, content] : files) writer.add(name, content);
  return writer.finish();
}

/// Overwrites a field in the last record that starts with `signature`.
std::string patched(std::string zip, std::string_view signature, size_t offset, uint32_t value) {
  // The signature must occur in the archive, since the result of the search is used unchecked. The
  // last match is taken, so the entry to be changed has to be the last one written. The value goes
  // in as four bytes, lowest first, as ZIP stores its numbers.
  const size_t field = zip.rfind(signature) + offset;
  for (size_t i = 0; i < 4; ++i) zip[field + i] = static_cast<char>(value >> (8 * i));
  return zip;
}

// Offset 38 of a central-directory record holds the external attributes, whose upper 16 bits are
// the Unix mode. 0120777 is the mode of a symbolic link, so the entry's content is then read as
// its target.
std::string with_last_entry_a_link(const std::string& zip) { return patched(zip, "PK\1\2", 38, 0120777u << 16); }

// The uncompressed size stands in two places, at offset 24 of the central record and 22 of the
// local header. Both are changed so that they agree with each other, though not with the data.
std::string with_last_size(const std::string& zip, uint32_t size) {
  return patched(patched(zip, "PK\1\2", 24, size), "PK\3\4", 22, size);
}

// The members depend on their order: root is made by app and must be declared after it. Refusals
// are compared through app.error, which gives "(no error)" when the command succeeds.
class Templates : public Test {
 protected:
  // Takes the arguments by value and appends the open project's path, without which an import is
  // refused.
  Args in_project(Args args) const {
    args.emplace_back("projectPath", root);
    return args;
  }

  // The upper-case extension is deliberate in effect: every import through this helper also needs
  // the extension check to ignore case. Repeated calls overwrite the same file.
  Args user_zip(const std::string& bytes) {
    return in_project({{"zipPath", put_file(app.home() / "mine.ZIP", bytes)}});
  }
  std::string import(const Args& args) { return app.call("writing_template_import_latex", args).text(); }
  std::string refusal(const Args& args) { return app.error("writing_template_import_latex", args); }

  TestApp app;
  Path root = app.open_project();
};

// Keeps only LaTeX entries that carry their own package, since the others need a download or
// belong to Word.
std::map<std::string, Json> bundled_entries() {
  const Json catalogue = Json::parse(resource("templates/catalogue.json"));
  std::map<std::string, Json> entries;
  for (const Json& entry : catalogue.items()) {
    if (entry.contains("bundledAsset") && entry["format"] == "latex") entries[entry["id"].text()] = entry;
  }
  return entries;
}

// GoogleTest calls this while it registers the tests, before any fixture exists, so it can rely on
// nothing that a TestApp sets up.
Texts bundled_ids() {
  Texts ids;
  for (const auto& [id, entry] : bundled_entries()) ids.push_back(id);
  return ids;
}

class Bundled : public Templates, public WithParamInterface<std::string> {};

TEST_P(Bundled, ImportsAndCompiles) {
  const Json entry = bundled_entries().at(GetParam());
  const std::string main_file = import(in_project({{"id", entry["id"]}}));
  // The folder name ends in ten hexadecimal digits and the main file keeps its catalogue path
  // below it. Dots in that path are not escaped, so the pattern lets them match any character.
  EXPECT_THAT(main_file,
              MatchesRegex(fmt::format("template-{}-[0-9a-f]{{10}}/{}", entry["id"].text(), entry["mainFile"].text())));
  std::string classes;
  const Path folder = (root / main_file).parent_path();
  // The version may stand in any class file of the package, so all are joined and searched as one
  // text. The search covers the main file's folder.
  for (const std::string& name : files_in(folder)) classes += name.ends_with(".cls") ? read_bytes(folder / name) : "";
  EXPECT_TRUE(contains(classes, entry["version"].text())) << "the catalogue names another version than was packed";

  // Compiles with the compiler the catalogue names for the template, with shell escape off, so a
  // template that needs either changed fails here.
  const Json result = app.call("latex_compile", {{"directory", "."},
                                                 {"compiler", entry["compiler"]},
                                                 {"mainFile", main_file},
                                                 {"args", Texts{"-no-shell-escape"}}});
  EXPECT_EQ(result["success"], true) << result["error"];
}

// GoogleTest allows only letters, digits and underscores in test names, so the hyphens of the ids
// are replaced.
INSTANTIATE_TEST_SUITE_P(Catalogue, Bundled, ValuesIn(bundled_ids()),
                         [](const auto& info) { return replace_all(info.param, "-", "_"); });

TEST_F(Templates, AUsersZipLosesItsClutterAndYieldsTheLikeliestMainFile) {
  // The first files must never win: a main.tex in the __MACOSX clutter, and a root main.tex whose
  // documentclass is commented out.
  FileTexts files{
      {"__MACOSX/main.tex", kDocument}, {".git/config", ""}, {"a/.DS_Store", ""}, {"main.tex", "% \\documentclass"}};
  // Each name is added to the earlier ones and must beat them all. A file at the root beats
  // b/y.tex, a telling name such as template.tex beats x.tex even two folders down, and Main.tex
  // beats z/Sample.tex from three folders down. The upper-case TEX and Main show that case does
  // not matter.
  for (const char* better : {"b/y.tex", "论文.TEX", "x.tex", "b/c/template.tex", "z/Sample.tex", "d/e/f/Main.tex"}) {
    files[better] = kDocument;
    EXPECT_THAT(import(user_zip(zip_of(files))),
                MatchesRegex(fmt::format("template-import-[0-9a-f]{{10}}/{}", better)));
  }
  EXPECT_THAT(files_in(root), Each(Not(AnyOf(HasSubstr("__MACOSX"), HasSubstr("/.")))));
}

TEST_F(Templates, AHostileZipIsRefusedAndLeavesNothing) {
  // Pairs one valid main file with the suspect entry, so that a refusal can only come from that
  // entry or the patch made to it.
  const auto with = [](const char* name, std::string content = "") {
    return zip_of({{"a.tex", kDocument}, {name, std::move(content)}});
  };
  FileTexts crowd;
  // Counts from 0 to 2000 inclusive, which makes 2001 files. None of them is a main file, so the
  // expected message also shows that the count is checked before the search for one.
  for (int i = 0; i <= 2000; ++i) crowd[std::to_string(i)];
  // Renaming b.tex to a.tex in the finished bytes gives a duplicate without moving any offset, as
  // both names have five characters. One size is declared as 200,000,000 bytes, above 128 MiB or
  // 134,217,728. The other is declared as 10 while 128 MiB of zeros unpack, so the limit must also
  // hold for bytes really produced; a.tex takes the total over it. The last text is no ZIP at all,
  // yet the complaint is its size, which is therefore checked first.
  const std::pair<std::string, std::string> cases[] = {
      {with("b/../../escape.tex"), "ZIP 内含有无效路径"},
      {with("/tmp/escape.tex"), "ZIP 内含有无效路径"},
      {with("b\\..\\c"), "ZIP 内含有无效路径"},
      {with_last_entry_a_link(with("link", "/etc")), "ZIP 内含有符号链接或重复路径"},
      {replace_all(with("b.tex"), "b.tex", "a.tex"), "ZIP 内含有符号链接或重复路径"},
      {with_last_size(with("declared"), 200'000'000), "模板解压后超过 128 MB"},
      {with_last_size(with("understated", std::string(128 * kMebibyte, '\0')), 10), "模板解压后超过 128 MB"},
      {patched(with("damaged", "content"), "PK\1\2", 16, 1), "CRC error"},
      {zip_of(crowd), "模板包文件过多"},
      {zip_of({{"a.tex", "no class"}}), "ZIP 中找不到含有 documentclass 的 LaTeX 主文件"},
      {"PK and then nothing", "读取 ZIP 失败: Not a zip archive"},
      {std::string(32 * kMebibyte + 1, 'x'), "模板包超过 32 MB"},
  };
  for (const auto& [zip, error] : cases) {
    EXPECT_EQ(refusal(user_zip(zip)), error);
    // Checked after every case, so an unpacking that failed halfway must have taken its folder
    // away again.
    EXPECT_THAT(list_dir(root), IsEmpty()) << error;
  }
}

TEST_F(Templates, AnImportNeedsTheOpenProjectAndExactlyOneSource) {
  create_dirs(root / "sub");
  // A folder inside the open project is not the project itself, so it counts as a switch to
  // another one.
  EXPECT_EQ(refusal({{"projectPath", root / "sub"}, {"id", "aastex"}}), "当前工程已切换，请重新打开模板库");
  EXPECT_EQ(refusal(in_project({})), "请选择一个模板");
  // Giving both sources is refused in the same words as giving none, before either is looked at:
  // a.zip does not exist and that is not what is reported.
  EXPECT_EQ(refusal(in_project({{"id", "aastex"}, {"zipPath", "a.zip"}})), "请选择一个模板");
  EXPECT_EQ(refusal(in_project({{"zipPath", "a.tar.gz"}})), "请选择 ZIP 模板包");
  // ieee-word exists in the catalogue as a Word entry, so here it counts as unknown. ieee-pubs is
  // a LaTeX entry that can only be fetched by hand.
  EXPECT_EQ(refusal(in_project({{"id", "ieee-word"}})), "LaTeX 模板不存在");
  EXPECT_EQ(refusal(in_project({{"id", "ieee-pubs"}})), "此条目请从官方来源获取");

  const std::string reference = import(in_project({{"id", "elsarticle-num"}, {"referenceOnly", true}}));
  // A template wanted only for reading goes into a hidden folder and not beside the manuscript's
  // files.
  EXPECT_THAT(reference, StartsWith(".opencode/orvanta/template-references/template-elsarticle-num-"));
  EXPECT_TRUE(is_file(root / reference));
  // After the restart no project is open, and the path that was valid before no longer helps.
  app.restart();
  EXPECT_EQ(refusal(in_project({})), "请先打开一个 LaTeX 工程");
}

TEST_F(Templates, ASelectionIsStoredOnlyWhenItIsValid) {
  put_files(root, {{"manuscript/main.tex", ""}, {"notes.md", ""}});
  const auto select = [&](const char* file, Json compiler) {
    return app.error("writing_template_select_paper", in_project({{"mainFile", file}, {"compiler", compiler}}));
  };
  // The valid selection comes first, so that the file read at the end proves that the three
  // refused ones did not overwrite it.
  EXPECT_EQ(select("manuscript/main.tex", "xelatex"), "(no error)");
  EXPECT_EQ(select("../a.tex", nullptr), "模板主文件路径无效");
  EXPECT_EQ(select("notes.md", nullptr), "模板主文件不存在");
  EXPECT_EQ(select("manuscript/main.tex", "latexmk"), "模板编译器无效");
  EXPECT_EQ(read_text(root / latex::kTemplateSelectionFile),
            R"({"main_file":"manuscript/main.tex","compiler":"xelatex"})");
}

class Downloads : public Templates {
 protected:
  // The body is copied into the handler, which outlives this call.
  void serve(const std::string& body) {
    internet.serve(host, [body](const auto&, auto& response) { response.set_content(body, "application/zip"); });
  }

  /// Serves the package at the end of so many redirects, the last of them to `origin`.
  void redirect(int hops, const std::string& origin) {
    const auto handler = [=, this](const httplib::Request& request, httplib::Response& response) {
      // The number of the hop travels in the path. The template's own address has no number there,
      // so the first request counts as hop 0. With hops = 2, hop 0 is sent to host/1, hop 1 to
      // origin/2, and hop 2 gets the package.
      const int hop = parse_number<int>(request.path.substr(1)).value_or(0);
      if (hop == hops) return response.set_content(package, "application/zip");
      response.set_redirect(fmt::format("{}/{}", hop + 1 == hops ? origin : "https://" + host, hop + 1));
    };
    internet.serve(host, handler);
    // The same handler answers for github.com, so a chain that ends on that allowed host can still
    // be served.
    internet.serve("github.com", handler);
  }

  Json cached() { return app.call("writing_template_cache"); }

  const std::string host = "codeload.github.com";
  const std::string package = zip_of({{"acl-style-files-master/acl_latex.tex", kDocument}});
  const Args acl = in_project({{"id", "acl"}});
  StandInInternet internet;
};

TEST_F(Downloads, AreCachedOnlyOnceTheyProvedUsable) {
  // The cache already holds a folder named like a package, and the listing below must not take it
  // for one.
  put_file(app_data_dir() / "writing-templates/icml-2026.zip/a-folder-is-no-package");
  EXPECT_THAT(refusal(acl), HasSubstr("404"));
  // Four downloads fail in turn: nothing is served, the body is no ZIP, it starts like a ZIP but
  // passes 32 MiB, and it is sound but lacks the catalogue's main file. None may enter the cache,
  // so usability has to be judged before storing.
  serve("<html>");
  EXPECT_EQ(refusal(acl), "官网下载内容不是有效的模板包");
  serve("PK\3\4" + std::string(32 * kMebibyte, 'x'));
  EXPECT_EQ(refusal(acl), "模板包超过 32 MB");
  serve(zip_of({{"renamed.tex", kDocument}}));
  EXPECT_EQ(refusal(acl), "模板包里的主文件已变更，请查看官方来源");
  EXPECT_EQ(cached(), Json::array());

  // A damaged file in the cache must lead to a new download and not to an error.
  put_file(app_data_dir() / "writing-templates/acl.zip", "damaged");
  serve(package);
  import(acl);
  EXPECT_EQ(cached(), Json::array({"acl"}));
  // What is served now is no package, so this import can only succeed from the cache.
  serve("offline");
  EXPECT_TRUE(is_file(root / import(acl)));
}

TEST_F(Downloads, StayOnTheAllowedHosts) {
  // Each origin breaks one rule: a foreign host, plain http, another port, and a user name in
  // front of an allowed host. All are tried both as the target of a redirect and as the template's
  // own address.
  for (const char* origin :
       {"https://evil.example", "http://github.com", "https://github.com:8443", "https://a@github.com"}) {
    redirect(1, origin);
    EXPECT_EQ(refusal(acl), "无效的模板下载跳转") << origin;
    EXPECT_EQ(error_of([&] { templates::fetch_template_package({.id = "x", .download = origin}, {}); }),
              "模板下载地址无效");
  }
  // Every request so far went to the first host, so the forbidden targets were refused before
  // being contacted and not after an answer.
  EXPECT_EQ(internet.requests().size(), internet.requests(host).size());
  // Four redirects are followed and a fifth is refused. Port 443 written out is the default for
  // https and stays allowed, unlike 8443 above.
  redirect(5, "https://github.com");
  EXPECT_EQ(refusal(acl), "无效的模板下载跳转");
  redirect(4, "https://github.com:443");
  EXPECT_EQ(refusal(acl), "(no error)");
  // The refusal is a 404 and not the message for an invalid address, so this template's own
  // download host is accepted.
  EXPECT_THAT(refusal(in_project({{"id", "icml-2026"}})), HasSubstr("404"));
}

TEST_F(Downloads, WriteIntoNoProjectAfterASwitch) {
  // The project is switched while the download is under way, after the import's first check has
  // passed. The path therefore has to be checked again before writing, and neither the old project
  // nor the new one may receive files.
  internet.serve(host, [this](const auto&, auto& response) {
    app.open_project("other");
    response.set_content(package, "application/zip");
  });
  EXPECT_EQ(refusal(acl), "Access denied: path is outside allowed directory");
  EXPECT_THAT(list_dir(root), IsEmpty());
  EXPECT_THAT(list_dir(app.home() / "other"), IsEmpty());
}

class FormattingCopies : public Templates {
 protected:
  // A null content leaves the template to its id; a text is used as the reference itself.
  Args applying(const char* source, const char* id, Json content = nullptr) {
    return in_project({{"sourceFile", source}, {"templateId", id}, {"templateContent", content}});
  }
};

TEST_F(FormattingCopies, TakeTheManuscriptsFilesAndNothingElse) {
  for (const char* name : {"main.tex", "Figure.PNG", "figures/main.pdf", "refs.bbl", "templates/a.sty"})
    put_file(root / name);
  // Taken before the unwanted files are added, so it lists just what a copy must hold. The order
  // of the two loops matters.
  Texts expected = files_in(root);
  // main.pdf beside main.tex is left out while figures/main.pdf above is kept, so a PDF is not
  // judged by its name alone. Hidden files, node_modules and the folders of earlier imports and
  // copies are skipped as well.
  for (const char* name : {"main.pdf", "notes.md", ".hidden.tex", ".git/a.tex", "a/node_modules/a.tex",
                           "template-x/a.tex", "formatted-x/a.tex"}) {
    put_file(root / name);
  }
  // The link leads out of the project, and following it would carry an outside file into the copy.
  std::filesystem::create_symlink(put_file(app.home() / "secret.txt"), root / "link.txt");

  // The id is not in the catalogue, which does no harm because the content is supplied.
  const Json copy = app.call("writing_template_prepare_latex", applying("main.tex", "unknown", "参考"));
  const Path folder = root / copy["folder"].text();
  EXPECT_THAT(copy["folder"].text(), MatchesRegex("formatted-[0-9a-f]{12}"));
  EXPECT_EQ(copy["workspace"], folder);
  EXPECT_EQ(read_text(folder / copy["templateFile"].text()), "参考");
  expected.push_back("nerith-template-reference.tex");
  EXPECT_THAT(files_in(folder), UnorderedElementsAreArray(expected));
}

TEST_F(FormattingCopies, GetATemplatesStylesBesideTheMainFileWithoutLosingTheirOwn) {
  put_files(root, {{"manuscript/main.tex", kDocument}, {"manuscript/elsarticle-num.bst", "mine"}});
  const Json copy = app.call("writing_template_prepare_latex", applying("manuscript/main.tex", "elsarticle-num"));
  const Path folder = copy["workspace"].text();
  EXPECT_EQ(copy["mainFile"], "manuscript/main.tex");
  EXPECT_THAT(copy["templateFile"].text(), StartsWith("template-reference-"));
  EXPECT_TRUE(is_file(folder / copy["templateFile"].text()));
  EXPECT_TRUE(is_file(folder / "manuscript/elsarticle.cls"));
  // The template brings a file of this name too, and the manuscript's own must win. The class file
  // has to lie beside main.tex, where LaTeX looks when it runs in that folder.
  EXPECT_EQ(read_text(folder / "manuscript/elsarticle-num.bst"), "mine");
  // The original folder still has its two files, so the styles went into the copy only.
  EXPECT_EQ(files_in(root / "manuscript"), (Texts{"elsarticle-num.bst", "main.tex"}));
}

TEST_F(FormattingCopies, ThatFailLeaveNothing) {
  put_files(root, {{"main.tex", "x"}, {"template-x/main.tex", ""}, {"data.csv", ""}});
  const auto failure = [&](const char* source) {
    return app.error("writing_template_prepare_latex", applying(source, "", ""));
  };
  EXPECT_EQ(failure("data.csv"), "请选择现稿的 LaTeX 主文件");
  EXPECT_EQ(failure("template-x/main.tex"), "无法复制当前稿件，请从原稿发起套版");
  // Growing the file adds zeros without building them in memory. It now fills the 128 MiB limit
  // exactly, and the single byte of main.tex takes the copy past it.
  std::filesystem::resize_file(root / "data.csv", 128 * kMebibyte);
  EXPECT_EQ(failure("main.tex"), "论文副本超过 128 MB");
  // A folder is no reference file. The project is still too large at this point, so the reference
  // must be checked before the size.
  EXPECT_EQ(error_of([&] { prepare_latex_format(root, {}, "template-x"); }), "模板参考文件不存在");
  // The three entries are the ones put there at the start, so no half-made copy remains.
  EXPECT_THAT(list_dir(root), SizeIs(3));
}

TEST_F(FormattingCopies, TheAgentCanCopyAnEarlierCopyWithAnAttachedTemplate) {
  EXPECT_EQ(error_of([&] { prepare_latex_format(root, {}, {}); }), "当前工作区没有可套版的原稿");
  put_files(root, {{"paper/main.tex", kDocument}, {".kit/a.tex", ""}, {".kit/deep/venue.cls", ""}, {".kit/X.STY", ""}});
  // With no source given, the manuscript is found in the project; the files in .kit are hidden and
  // do not compete.
  const std::string first = prepare_latex_format(root, {}, {});
  put_file(root / first, "edited in the copy");

  // The source lies inside an earlier copy. The new copy must take the edited text from there,
  // keep the path paper/main.tex and stand beside the first one, not within it.
  const std::string second = prepare_latex_format(root, first, ".kit/a.tex");
  EXPECT_THAT(second, AllOf(MatchesRegex("formatted-[0-9a-f]{12}/paper/main.tex"), Ne(first)));
  EXPECT_EQ(read_text(root / second), "edited in the copy");
  // The class file is taken from a folder below the attached template and laid flat beside
  // main.tex. X.STY is not among the files there.
  EXPECT_EQ(files_in((root / second).parent_path()), (Texts{"main.tex", "venue.cls"}));
}

}  // namespace
}  // namespace orvanta::test
