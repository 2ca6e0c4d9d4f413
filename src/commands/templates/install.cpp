/*
 * Unpacks the archive entry by entry, in archive order, into a staged folder, and judges each name
 * and size just before it is used. One byte allowance runs through the whole archive. Every
 * written .tex file that has a \documentclass becomes a candidate, and the main file is picked
 * from these once all is unpacked. Publishing comes last, so an exception at any earlier step
 * leaves the half-filled folder to the destructor of `StagedFolder`.
 */
#include "commands/templates/install.h"

#include <fcntl.h>

#include <set>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"
#include "commands/templates/staged_folder.h"

namespace orvanta::templates {
namespace {

constexpr size_t kMaxEntries = 2000;
constexpr uint64_t kMaxUnpackedBytes = 128 * 1024 * 1024;
constexpr size_t kInspectedBytes = 128 * 1024;
constexpr size_t kNameDigits = 10;

// The folders count only at the top of the archive, the file at any depth: "a/.DS_Store" is
// dropped, "a/.git/config" is kept.
bool is_clutter(std::string_view name) {
  const auto segments = split(name, "/");
  return segments.front() == "__MACOSX" || segments.front() == ".git" || segments.back() == ".DS_Store";
}

bool may_be_main_file(const Path& file) {
  return ascii_lower(file.native()).ends_with(".tex") && latex::has_documentclass(read_bytes(file, kInspectedBytes));
}

void check_allowance(uint64_t bytes, uint64_t allowance) {
  if (bytes > allowance) fail("模板解压后超过 128 MB");
}

void unpack_file(const ZipReader& archive, size_t index, const Path& target, uint64_t& allowance) {
  create_dirs(target.parent_path());
  const Descriptor file = Descriptor::open(target, O_WRONLY | O_CREAT | O_TRUNC);
  archive.read(index, [&](std::string_view piece) {
    // Counts the bytes that really come out, since an entry can hold more than it declares. The
    // test precedes the subtraction, which is unsigned and would wrap.
    check_allowance(piece.size(), allowance);
    allowance -= piece.size();
    file.write_all(piece);
  });
}

/// Returns the names that could be the main file.
std::vector<std::string> unpack(const ZipReader& archive, const Path& folder) {
  std::set<std::string> seen;
  std::vector<std::string> candidates;
  uint64_t allowance = kMaxUnpackedBytes;
  for (size_t index = 0; index < archive.size(); ++index) {
    const ZipEntry entry = archive.entry(index);
    const auto name = fs::validate_template_relative_path(entry.name);
    if (!name) fail("ZIP 内含有无效路径");
    // Names are recorded before clutter is skipped, so a repeated clutter name refuses the archive
    // too.
    if (entry.is_link || !seen.insert(*name).second) fail("ZIP 内含有符号链接或重复路径");
    if (is_clutter(*name)) continue;
    if (entry.is_folder()) {
      create_dirs(folder / *name);
      continue;
    }
    check_allowance(entry.declared_size, allowance);
    unpack_file(archive, index, folder / *name, allowance);
    if (may_be_main_file(folder / *name)) candidates.push_back(*name);
  }
  return candidates;
}

/// The least is the likeliest main file.
auto main_file_rank(const std::string& path) {
  // False sorts before true, so "a/main.tex" (false, true, 1) beats "template.tex" (true, false,
  // 0). The path itself comes last and settles ties.
  const std::string name = ascii_lower(split(path, "/").back());
  return std::tuple(name != "main.tex", !contains_any(name, {"template", "sample"}), std::ranges::count(path, '/'),
                    path);
}

std::string choose_main_file(const std::vector<std::string>& candidates, const std::optional<std::string>& hint) {
  if (hint && !is_one_of(*hint, candidates)) fail("模板包里的主文件已变更，请查看官方来源");
  if (candidates.empty()) fail("ZIP 中找不到含有 documentclass 的 LaTeX 主文件");
  return hint ? *hint : std::ranges::min(candidates, {}, main_file_rank);
}

}  // namespace

std::string install_template_package(const Path& destination, std::string_view archive, std::string_view name,
                                     const std::optional<std::string>& main_file_hint) {
  const ZipReader reader = attempt("读取 ZIP 失败: ", [&] { return ZipReader(archive); });
  if (reader.size() > kMaxEntries) fail("模板包文件过多");
  StagedFolder staging(destination);
  const std::string main_file = choose_main_file(unpack(reader, staging.path()), main_file_hint);
  return staging.publish(fmt::format("template-{}-", name), kNameDigits) + '/' + main_file;
}

}  // namespace orvanta::templates
