#include "base/zip.h"

#include <gmock/gmock.h>

#include "base/files.h"
#include "support/papers.h"

namespace orvanta {
namespace {

using namespace testing;

/// An archive as Python's zipfile writes it: `how` is the body of a `with zipfile.ZipFile(target, "w", ...) as z:`.
std::string python_zip(std::string_view how, std::string_view options = "zipfile.ZIP_DEFLATED") {
  const TempDir folder;
  const Path archive = folder.path() / "a.zip";
  test::output_of(
      "/usr/bin/python3",
      {"-c", fmt::format("import io, sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', {}) as z:\n{}", options, how),
       archive});
  return read_bytes(archive);
}

TEST(ZipEntryFlags, ReadsEveryRecordOfTheCentralDirectory) {
  const std::string plain = python_zip("  z.writestr('a.txt', 'x')\n  z.writestr('b/', '')\n  z.comment = b'note'");
  EXPECT_THAT(zip_entry_flags(plain), Optional(ElementsAre(0, 0)));

  // A stream that cannot seek makes the writer put the sizes after the data.
  const std::string streamed = python_zip(
      "  pass\nclass Once(io.RawIOBase):\n  def __init__(s, f): s.f = f\n  def writable(s): return True\n"
      "  def write(s, b): return s.f.write(b)\n  def flush(s): s.f.flush()\n"
      "with open(sys.argv[1], 'wb') as out, zipfile.ZipFile(Once(out), 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  z.writestr('a.txt', 'x' * 100)");
  ASSERT_THAT(zip_entry_flags(streamed), Optional(SizeIs(1)));
  EXPECT_NE(zip_entry_flags(streamed)->front() & kZipSizesAfterData, 0);

  // More entries than the classic end record can count call for the ZIP64 one.
  const std::string zip64 = python_zip("  for n in range(65536): z.writestr(str(n), '')", "zipfile.ZIP_STORED");
  EXPECT_THAT(zip_entry_flags(zip64), Optional(SizeIs(65536)));
  EXPECT_EQ(ZipReader(zip64).size(), 65536);

  for (const std::string& broken : {plain.substr(0, plain.size() - 30), std::string("PK\5\6"), std::string()}) {
    EXPECT_EQ(zip_entry_flags(broken), std::nullopt);
  }
}

/// Whether Python's zipfile reads every entry with its CRC intact.
bool python_reads_whole(const std::string& archive) {
  const TempDir folder;
  write_bytes(folder.path() / "a.zip", archive);
  return test::output_of("/usr/bin/python3",
                         {"-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())",
                          folder.path() / "a.zip"}) == "None\n";
}

std::string entry_content(const std::string& archive, const std::string& name) {
  const ZipReader reader(archive);
  std::string content;
  reader.read(*reader.find(name), [&](std::string_view piece) { content += piece; });
  return content;
}

// The pieces join into one stream whose CRC holds, for us and for another reader; a part of one piece is deflated
// exactly as `add` deflates it.
TEST(ZipWriter, DeflatesALargePartInPiecesThatJoin) {
  std::string large;
  for (int line = 0; large.size() < 5 * ZipWriter::kDeflatePiece / 2; ++line) {
    large += fmt::format("<w:p><w:r><w:t>line {} of the document, {}</w:t></w:r></w:p>", line, line * 7919 % 1000);
  }
  const std::string small = "<w:document>short</w:document>";
  ZipWriter pieces;
  pieces.add_in_pieces("large.xml", large);
  pieces.add_in_pieces("small.xml", small);
  pieces.add_in_pieces("empty.xml", "");
  const std::string archive = pieces.finish();
  EXPECT_EQ(entry_content(archive, "large.xml"), large);
  EXPECT_EQ(entry_content(archive, "small.xml"), small);
  EXPECT_EQ(entry_content(archive, "empty.xml"), "");

  EXPECT_TRUE(python_reads_whole(archive));

  ZipWriter one_piece, whole;
  one_piece.add_in_pieces("small.xml", small);
  whole.add("small.xml", small);
  EXPECT_EQ(one_piece.finish(), whole.finish());
}

// What a package written back needs of our own writer: every entry copied as stored, with or without a descriptor
// after its data, and new ones added, in a whole archive that another reader checks. An archive that needs ZIP64 is
// left to the library.
TEST(ZipRewriter, CopiesStoredEntriesAsTheyAreAndAddsNewOnes) {
  const std::string streamed = python_zip(
      "  pass\nclass Once(io.RawIOBase):\n  def __init__(s, f): s.f = f\n  def writable(s): return True\n"
      "  def write(s, b): return s.f.write(b)\n  def flush(s): s.f.flush()\n"
      "with open(sys.argv[1], 'wb') as out, zipfile.ZipFile(Once(out), 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  z.writestr('a.txt', 'x' * 100)\n  z.writestr('b/', '')\n"
      "  z.writestr(zipfile.ZipInfo('c.png'), b'PNG' * 50, zipfile.ZIP_STORED)\n  z.comment = b'note'");
  for (const std::string& original :
       {streamed, python_zip("  z.writestr('a.txt', 'y' * 70)\n  z.writestr('图.xml', '<x/>')")}) {
    auto rewriter = ZipRewriter::for_original(original);
    ASSERT_TRUE(rewriter.has_value());
    const ZipReader reader(original);
    ASSERT_EQ(rewriter->size(), reader.size());
    for (size_t i = 0; i < reader.size(); ++i) {
      EXPECT_EQ(rewriter->name(i), reader.entry(i).name);
      rewriter->copy(i);
    }
    std::string large(3 * ZipWriter::kDeflatePiece, 'z');
    for (size_t i = 0; i < large.size(); i += 7) large[i] = static_cast<char>('a' + i % 26);
    rewriter->add("新/large.xml", large);
    const std::string written = rewriter->finish();

    const ZipReader copy(written);
    ASSERT_EQ(copy.size(), reader.size() + 1);
    for (size_t i = 0; i < reader.size(); ++i) {
      const std::string name = reader.entry(i).name;
      EXPECT_EQ(copy.entry(i).name, name);
      if (!name.ends_with('/')) {
        EXPECT_EQ(entry_content(written, name), entry_content(original, name)) << name;
      }
    }
    EXPECT_EQ(entry_content(written, "新/large.xml"), large);
    EXPECT_TRUE(python_reads_whole(written));
  }
  EXPECT_FALSE(
      ZipRewriter::for_original(python_zip("  for n in range(65536): z.writestr(str(n), '')", "zipfile.ZIP_STORED"))
          .has_value());
  EXPECT_FALSE(ZipRewriter::for_original("PK\5\6 not an archive").has_value());
}

}  // namespace
}  // namespace orvanta
