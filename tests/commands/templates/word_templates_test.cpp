/*
 * Checks the Word templates that the application carries and the check that a .docx package must
 * pass. The bundled packages are fetched by command and opened with the ZIP reader, python-docx
 * and the office renderer, whose PDF is then read back. The package check is tested on small
 * archives built here, some with central-directory fields overwritten after writing. Those
 * archives hold placeholder parts, which is enough because the check looks at names, flags and
 * declared sizes.
 */
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/templates/word_templates.h"
#include "platform/folders.h"
#include "shell/resources.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using namespace testing;
using templates::validate_word_template_package;

constexpr uint64_t kMebibyte = 1024 * 1024;

// Called when GoogleTest registers the tests, before any TestApp exists.
Texts bundled_word_ids() {
  Texts ids;
  const Json catalogue = Json::parse(resource("templates/catalogue.json"));
  for (const Json& entry : catalogue.items()) {
    if (entry["format"] == "word" && entry.contains("bundledAsset")) ids.push_back(entry["id"].text());
  }
  return ids;
}

// A list of pairs keeps the order of the entries, which a map would not.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& files) {
  ZipWriter writer;
  for (const auto& [name, content] : files) writer.add(name, content);
  return writer.finish();
}

// Puts the two parts a Word package cannot do without in front, so the number of entries is always
// two more than were passed.
std::string package_with(std::vector<std::pair<std::string, std::string>> more = {}) {
  more.insert(more.begin(), {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
  return zip_of(more);
}

/// Rewrites a field of every central-directory record, as a lying or streaming writer would have left it.
std::string with_directory_field(std::string zip, size_t offset, size_t width, uint64_t value) {
  // Changes the central directory only; the local headers and the data stay as written. The search
  // looks for the signature in the whole archive, so no entry's content may contain it.
  for (size_t record = zip.find("PK\1\2"); record != std::string::npos; record = zip.find("PK\1\2", record + 1)) {
    for (size_t i = 0; i < width; ++i) zip[record + offset + i] = static_cast<char>(value >> (8 * i));
  }
  return zip;
}

// Offset 24 holds the uncompressed size in four bytes. Each entry gets the same value, so the
// declared total is this value times the number of entries.
std::string with_declared_sizes(const std::string& zip, uint64_t each) {
  return with_directory_field(zip, 24, 4, each);
}

class WordTemplates : public Test {
 protected:
  std::string package(const std::string& id) {
    return base64_decode(app.call("writing_template_word", {{"id", id}}).text());
  }

  TestApp app;
};

class BundledWord : public WordTemplates, public WithParamInterface<std::string> {};

TEST_P(BundledWord, IsOurOwnPackageThatWordReadersOpenAndLibreOfficeLaysOut) {
  const std::string docx = package(GetParam());
  validate_word_template_package(docx);
  const ZipReader archive(docx);
  // Being the first entry and carrying no flags are properties of how the package was written,
  // beyond what the validator asks.
  EXPECT_EQ(archive.entry(0).name, "[Content_Types].xml");
  EXPECT_THAT(zip_entry_flags(docx), Optional(Each(Eq(0)))) << "written without data descriptors";

  const Path file = put_file(app.home() / (GetParam() + ".docx"), docx);
  // Prints the number of tables first and then the styles in use, one to a line. The "1" in the
  // expected set is therefore the table count.
  const std::string opened = output_of("/usr/bin/python3", {"-c", R"(import docx, sys
document = docx.Document(sys.argv[1])
print(len(document.tables), *sorted({p.style.name for p in document.paragraphs}), sep="\n"))",
                                                            file});
  EXPECT_THAT(split_lines(opened),
              IsSupersetOf({"1", "Title", "Normal", "Heading 1", "Heading 2", "Heading 3", "Caption", "Bibliography"}));

  const Json proof = app.call("office_render_docx_pdf", {{"docxBase64", base64_encode(docx)}});
  ASSERT_EQ(proof["ok"], true) << proof["error"];
  const Path pdf = put_file(app.home() / (GetParam() + ".pdf"), base64_decode(proof["pdf_base64"].text()));
  // The pattern looks at the first digit of the page count: 3 to 9 pages pass, 2 or 10 do not.
  EXPECT_THAT(output_of("pdfinfo", {pdf}), ContainsRegex("Pages: +[3-9]"));
  EXPECT_THAT(pdf_text(pdf), AnyOf(HasSubstr("References"), HasSubstr("参考文献")));
  EXPECT_FALSE(is_dir(app_data_dir() / "writing-templates")) << "a carried package is not cached";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BundledWord, ValuesIn(bundled_word_ids()),
                         [](const auto& info) { return replace_all(info.param, "-", "_"); });

TEST_F(WordTemplates, OnlyAWordEntryWithAPackageIsHandedOut) {
  EXPECT_THAT(bundled_word_ids(), UnorderedElementsAre("apa-paper-word", "zh-thesis-word"));
  // ieee-word is a Word entry without a package, so it gets another answer than ids that are not
  // found. Ids are compared by case: APA-PAPER-WORD is unknown although its lower-case form is
  // bundled. Leaving the id out fails earlier, when the arguments are read.
  EXPECT_EQ(app.error("writing_template_word", {{"id", "ieee-word"}}), "此条目请从官方来源获取");
  for (const char* id : {"revtex-aps", "APA-PAPER-WORD", ""}) {
    EXPECT_EQ(app.error("writing_template_word", {{"id", id}}), "Word 模板不存在") << id;
  }
  EXPECT_THAT(app.error("writing_template_word"), HasSubstr("invalid args `id`"));
}

TEST(WordTemplatePackage, IsJudgedByItsDirectoryAlone) {
  std::vector<std::pair<std::string, std::string>> crowd;
  // 1998 entries and the two required ones make 2000, the most that is accepted. full is built
  // before one more is added, so the same list then gives the refused 2001.
  for (int i = 0; i < 1998; ++i) crowd.emplace_back(fmt::format("word/media/{}", i), "");
  const std::string full = package_with(crowd);
  crowd.emplace_back("one/too/many", "");
  // Two entries of 64 MiB make the limit of 128 MiB exactly. The real contents are a few bytes, so
  // the declared sizes are what is added up.
  const std::string split_even = with_declared_sizes(package_with(), 64 * kMebibyte);
  EXPECT_NO_THROW(validate_word_template_package(full));
  EXPECT_NO_THROW(validate_word_template_package(split_even)) << "128 MiB exactly";

  // Three entries of 128 MiB / 3 + 1 bytes, or 44,739,243, come to 134,217,729 and pass the limit
  // by a single byte. Offset 8 holds the flags, here saying that sizes follow the data. The others
  // carry macros, spell the word folder with a capital, or lack the content types.
  const std::string refused[] = {
      package_with(crowd),
      with_declared_sizes(package_with({{"docProps/app.xml", ""}}), 128 * kMebibyte / 3 + 1),
      with_directory_field(package_with(), 8, 2, kZipSizesAfterData),
      package_with({{"word/vbaProject.bin", "macros"}}),
      zip_of({{"[Content_Types].xml", ""}, {"Word/document.xml", ""}}),
      zip_of({{"word/document.xml", ""}}),
  };
  for (const std::string& zip : refused) {
    EXPECT_EQ(error_of([&] { validate_word_template_package(zip); }), "下载内容不是可用的 .docx 模板");
  }
  // The cut removes the directory at the end, so the archive cannot be read at all. That error has
  // to differ from the one for a readable but unsuitable package.
  const std::string cut = package_with().substr(0, 100);
  EXPECT_THAT(error_of([&] { validate_word_template_package(cut); }), Not(HasSubstr("模板")));
}

}  // namespace
}  // namespace orvanta::test
