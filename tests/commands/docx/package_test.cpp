/*
 * Checks the limits a DOCX package must meet, from its entry names to the number of bytes that
 * come out of it. A Python script writes hostile packages once for the suite, and the tests send
 * them through the app's commands and compare the error texts. The reader tests build archives in
 * memory and pass one byte total by reference from call to call, since the overall limit depends
 * on that shared count. The suite needs a runnable python3.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include "base/zip.h"
#include "commands/docx/ooxml/package.h"
#include "docx_fixture.h"
#include "platform/process.h"

namespace orvanta::test {
namespace {

using namespace docx;

TEST(EntryNames, AreRefusedOnlyWhenTheyCanLeaveThePackage) {
  // Dots alone do no harm: "...", "a..b" and "..x" contain two dots, but none has a path component
  // that is exactly "..".
  for (const std::string_view name : {"./a", "a//b", "...", "a..b", "..x", "C:x", "word/document.xml"}) {
    EXPECT_TRUE(is_safe_zip_entry_name(name)) << name;
  }
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of each literal. Built from a plain char pointer, "a\0b"
  // would end at the NUL and test only "a".
  for (const std::string_view name : {""sv, "/a"sv, "\\a"sv, "a/../b"sv, "a\\..\\b"sv, ".."sv, "a/.."sv, "a\0b"sv}) {
    EXPECT_FALSE(is_safe_zip_entry_name(name)) << name;
  }
}

/// The packages that fixtures/make_hostile.py writes, made once for all tests.
class HostilePackages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    const Path script = folder_->path() / "make_hostile.py";
    write_bytes(script, fixture("fixtures/make_hostile.py"));
    const auto result = run_process({.program = "python3", .args = {script.native(), folder_->path().native()}});
    // A fatal assertion here returns from the setup with the script's stderr as its message, so a
    // failed script is explained before any package is looked for.
    ASSERT_TRUE(result.success()) << result.err;
  }
  static void TearDownTestSuite() { delete folder_; }

  static std::string package(std::string_view name) {
    return read_bytes(folder_->path() / fmt::format("{}.docx", name));
  }

  TestApp app;

 private:
  static inline TempDir* folder_ = nullptr;
};

TEST_F(HostilePackages, EachGivesItsMessageInBoundedTimeAndMemory) {
  // The sizes sit one past a limit where they can: 52428801 is 50 * 1024 * 1024 + 1, and 4097 is
  // 4096 + 1.
  const std::pair<std::string_view, std::string> cases[] = {
      {"entries-4097", "DOCX 压缩包条目数量过多 (4097 > 4096)"},
      {"lying-size", "DOCX 条目 word/document.xml 实际解压体积超出上限"},
      {"parent-name", "检测到非法 DOCX ZIP 条目路径: word/../../escape.xml"},
      {"declared-over-50mib", "DOCX 内部文件过大 (word/media/a.bin: 52428801 bytes)"},
      {"declared-over-150mib", "DOCX 解压总大小超过安全上限 (150MB)"},
      {"deep", "XML 解析错误: elements nest deeper than 256 levels"},
      {"not-utf8", "DOCX XML 编码不是有效 UTF-8 (word/document.xml): invalid utf-8 sequence at byte 130"},
  };
  for (const auto& [name, message] : cases) {
    const std::string bytes = package(name);
    for (const char* command : {"docx_import_ooxml", "docx_inspect_ooxml", "docx_extract_paragraphs"}) {
      const auto started = std::chrono::steady_clock::now();
      EXPECT_EQ(error_with_package(app, command, bytes), message) << name << " " << command;
      EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << name << " " << command;
    }
  }
  // ru_maxrss is the peak of the whole process, not of this test, so memory used by tests run
  // earlier counts too. On Linux the unit is kilobytes, which makes 1 << 20 one gibibyte.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 1 << 20) << "kilobytes at the peak";
}

TEST_F(HostilePackages, AnEncryptedPartPassesTheDirectoryAndFailsWhenRead) {
  const std::string bytes = package("encrypted");
  // Inspecting succeeds although a part is encrypted; the failure appears only when the import
  // reads word/styles.xml.
  EXPECT_EQ(call_with_package(app, "docx_inspect_ooxml", bytes)["ok"], true);
  EXPECT_THAT(error_with_package(app, "docx_import_ooxml", bytes),
              testing::StartsWith("读取 DOCX 条目 word/styles.xml 失败: "));
}

TEST_F(HostilePackages, ANulInAStoredNameIsRefused) {
  // The expected prefix ends where the stored name has its NUL; what the message prints after that
  // is left open.
  EXPECT_THAT(error_with_package(app, "docx_inspect_ooxml", package("nul-name")),
              testing::StartsWith("检测到非法 DOCX ZIP 条目路径: word/a"));
}

TEST_F(HostilePackages, LimitsHoldUpToTheirValue) {
  // The counterparts of the packages refused above: a value equal to the limit passes, so the
  // comparisons must be strict.
  for (const char* name : {"entries-4096", "declared-50mib", "declared-150mib"}) {
    EXPECT_EQ(call_with_package(app, "docx_inspect_ooxml", package(name))["ok"], true) << name;
  }
}

TEST_F(HostilePackages, AHugeSpanCountsAsOne) {
  const Json row = call_with_package(app, "docx_import_ooxml", package("huge-span"))["doc"]["content"][0]["content"][0];
  // The row still has its three cells, and no cell carries attrs, so the huge span has left no
  // trace in the document.
  ASSERT_EQ(row["content"].items().size(), 3u);
  for (const Json& cell : row["content"].items()) EXPECT_FALSE(cell.contains("attrs"));
}

TEST(PartReader, CountsWhatComesOutUnderOneRunningTotal) {
  // Three entries of this size fill the total exactly: 3 * 52428800 = 157286400.
  const std::string fifty(kMaxEntryBytes, 'a');
  ZipWriter writer;
  for (const char* name : {"a", "b", "c", "d"}) writer.add(name, fifty);
  writer.add("empty", "");
  const std::string bytes = writer.finish();
  const ZipReader archive(bytes);

  uint64_t shared = 0;
  for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(read_docx_entry_limited(archive, name, shared));
  EXPECT_EQ(shared, kMaxTotalBytes);
  // With the total already at its limit, an empty entry adds nothing and still passes.
  EXPECT_TRUE(read_docx_entry_limited(archive, "empty", shared));
  // The message names 157286401, one byte over the limit, not the 209715200 bytes that four
  // entries hold. The failed read also leaves the shared total as it was.
  EXPECT_EQ(error_of([&] { read_docx_entry_limited(archive, "d", shared); }),
            "DOCX 累计解压体积超过安全上限 (157286401 > 157286400 bytes)");
  EXPECT_EQ(shared, kMaxTotalBytes);
  for (const char* name : {"a", "b", "c", "d"}) {
    // With a total of its own, "d" reads fully, which shows that only the shared count refused it
    // before.
    uint64_t fresh = 0;
    EXPECT_EQ(read_docx_entry_limited(archive, name, fresh)->size(), kMaxEntryBytes);
  }
  uint64_t total = 0;
  // A missing entry is an empty result for the caller to handle, while a forbidden name is an
  // error.
  EXPECT_EQ(read_docx_entry_limited(archive, "missing", total), std::nullopt);
  EXPECT_EQ(error_of([&] { read_docx_entry_limited(archive, "../a", total); }), "非法 ZIP 条目名称: ../a");
}

TEST(PartReader, KeepsTheBytesOfAPartThatIsNotUtf8Counted) {
  ZipWriter writer;
  // Three bytes: 'o', 'k' and 0xff, which can't occur in UTF-8, so the error points at index 2.
  // The total still grows by 3, because bytes are counted even when their text is refused.
  writer.add("word/styles.xml", "ok\xff");
  const std::string bytes = writer.finish();
  uint64_t total = 0;
  EXPECT_EQ(error_of([&] { read_docx_part_text(ZipReader(bytes), "word/styles.xml", total); }),
            "DOCX XML 编码不是有效 UTF-8 (word/styles.xml): invalid utf-8 sequence at byte 2");
  EXPECT_EQ(total, 3u);
}

}  // namespace
}  // namespace orvanta::test
