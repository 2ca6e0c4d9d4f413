/*
 * Checks how the docx commands obtain their package, from `filePath` or from `docxBase64`, and the
 * exact message for each refusal. The fixture sets up a home with a Documents folder and one
 * minimal package; the tests write that package where they need it and call the app with the path
 * or the encoded bytes.
 */
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "docx_fixture.h"

namespace orvanta::test {
namespace {

class Frame : public testing::Test {
 protected:
  // The members are initialised before this body runs, so `app` and `documents` can be used here.
  // `documents` itself is built from `app`, which is why `app` must stay declared first.
  Frame() {
    put_file(app.home() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    create_dirs(documents);
  }

  std::string inspect_error(const std::string& path, std::optional<std::string> base64 = std::nullopt) {
    Args args = {{"filePath", path}};
    // Sent only when given, so a case can offer a path alone or both sources together.
    if (base64) args.emplace_back("docxBase64", *base64);
    return app.error("docx_inspect_ooxml", std::move(args));
  }

  TestApp app;
  Path documents = app.home() / "Documents";
  std::string package = docx_of("<w:p/>");
};

TEST_F(Frame, ReadsAFileInTheUsersFolders) {
  const Path file = put_file(documents / "Paper.DOCX", package);
  // The blanks around the path must be trimmed, and `.DOCX` must pass as the permitted extension.
  const Json reply = app.call("docx_inspect_ooxml", {{"filePath", "  " + file.native() + " "}});
  EXPECT_EQ(reply["counts"]["paragraphs"], 1);
  const Path project = app.open_project();
  put_file(project / "a.docx", package);
  EXPECT_EQ(app.call("docx_extract_paragraphs", {{"filePath", (project / "a.docx").native()}})["ok"], true);
}

TEST_F(Frame, RefusesPathsInTheirOrder) {
  const Path project = app.open_project();
  put_file(project / "report.docx", package);
  put_file(app.home() / "elsewhere/outside.docx", package);
  std::filesystem::create_symlink(app.home() / "elsewhere/outside.docx", project / "link.docx");
  put_file(documents / ".ssh/key.docx", package);
  // Several cases break one rule while satisfying or skipping others, which pins the order of the
  // checks. `a.doc` is never created, yet the extension is reported, not the missing file.
  // `../project/report.docx` leads back to a real file in the project and is still refused for its
  // `..`. To std::filesystem a file named just `.docx` has no extension.
  const std::pair<std::string, std::string> cases[] = {
      {(documents / "a.doc").native(), "Access denied: only .docx files are permitted"},
      {documents.native(), "Access denied: only .docx files are permitted"},
      {(documents / ".docx").native(), "Access denied: only .docx files are permitted"},
      {"report.docx", "Access denied: path must be absolute"},
      {(project / "../project/report.docx").native(), "Access denied: path traversal '..' is not allowed"},
      {(app.home() / "elsewhere/outside.docx").native(), "Access denied: path is outside authorized directories"},
      // The open project is in the page's scope, but the link's target is not.
      {(project / "link.docx").native(), "Access denied: symlink target is outside permitted scope"},
      {(documents / ".ssh/key.docx").native(), "Access denied: sensitive system or credential directory"},
      {(documents / "missing.docx").native(), "DOCX file not found: " + (documents / "missing.docx").native()},
  };
  for (const auto& [path, message] : cases) EXPECT_EQ(inspect_error(path), message) << path;
  // A path that is given wins: valid base64 beside it does not stand in for the missing file.
  EXPECT_EQ(inspect_error((documents / "gone.docx").native(), base64_encode(package)),
            "DOCX file not found: " + (documents / "gone.docx").native());
}

TEST_F(Frame, TakesStrictBase64WhenThereIsNoPath) {
  const std::string encoded = base64_encode(package);
  // A blank path counts as none, and whitespace around the base64 is trimmed.
  EXPECT_EQ(app.call("docx_inspect_ooxml", {{"filePath", " "}, {"docxBase64", "\n " + encoded + " \n"}})["ok"], true);
  EXPECT_EQ(app.error("docx_inspect_ooxml", {{"docxBase64", "  "}}), "Missing file_path or docx_base64");
  EXPECT_EQ(app.error("docx_inspect_ooxml"), "Missing file_path or docx_base64");
  // Trimming covers the ends only; a line break after the eighth character must fail the decoding.
  const std::string broken = encoded.substr(0, 8) + "\n" + encoded.substr(8);
  EXPECT_THAT(app.error("docx_inspect_ooxml", {{"docxBase64", broken}}),
              testing::StartsWith("解码 docx_base64 失败: "));
  // Six characters are not a multiple of four: the two `=` of padding are missing.
  EXPECT_THAT(app.error("docx_inspect_ooxml", {{"docxBase64",
                                                "QUJD"
                                                "QQ"}}),
              testing::StartsWith("解码 docx_base64 失败: "));
  // The padding is right here, but `R` is 17, binary 010001. Before `==` only its top two bits
  // carry data, and strict decoding wants the other four to be zero.
  EXPECT_THAT(app.error("docx_inspect_ooxml", {{"docxBase64", "QR=="}}),
              testing::StartsWith("解码 docx_base64 失败: "));
}

}  // namespace
}  // namespace orvanta::test
