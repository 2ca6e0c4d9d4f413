/*
 * Reads, writes and opens single files in a workspace folder that the caller names, and stores
 * imported writing guides as skills. Each command passes the folder through check_workspace_scope
 * and resolves the file inside the canonical folder that comes back, not inside the folder as
 * given. The two write commands also reduce the path to a plain relative form, keep the result out
 * of the paper versions, and replace the file atomically. No state is kept here between calls.
 */
#include "commands/workspace/files.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"
#include "commands/workspace/scope.h"
#include "platform/process.h"

namespace orvanta::workspace {
namespace {

constexpr size_t kMaxBinaryBytes = 32 * 1024 * 1024;
// 32 MiB is 33,554,432 bytes, which Base64 turns into 11,184,811 groups of four, or 44,739,244
// characters. The cap allows one group more, so the decoded size is still checked against
// kMaxBinaryBytes.
constexpr size_t kMaxBase64Chars = 44'739'248;
constexpr size_t kMaxSkillNameChars = 48;
constexpr size_t kSkillDigestChars = 8;

constexpr std::pair<std::string_view, std::string_view> kMediaTypes[] = {
    {"png", "image/png"},   {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
    {"webp", "image/webp"}, {"svg", "image/svg+xml"}, {"pdf", "application/pdf"},
};

// Entries are in lower case and without the dot, the form that lower_extension gives; "EXE" or
// ".exe" would never match.
constexpr std::string_view kExecutableExtensions[] = {
    "js",  "sh",  "exe", "bat", "cmd", "com", "msi", "msp", "vbs",  "vbe",     "jse",     "wsf",
    "wsh", "ps1", "scr", "pif", "lnk", "reg", "app", "dmg", "psm1", "command", "desktop", "appimage"};

std::string validate_workspace_relative_path(std::string_view rel_path) {
  std::string path = latex::with_forward_slashes(trim(rel_path));
  // Slashes are unified first, so both spellings meet the same tests. ".." is refused anywhere in
  // the text, which also turns away a name such as "a..b.txt".
  if (path.empty() || latex::leaves_folder(path) || contains(path, "..") || contains(path, '\0')) {
    fail("非法工作区相对路径");
  }
  return path;
}

Path resolve_writable(const Path& relative, const Path& workspace_dir) {
  Path file = fs::resolve_path_within_root(relative, workspace_dir);
  // Tested on the resolved file, not on the text that was given, so it must follow the line above.
  fs::reject_paper_versions_path(file);
  return file;
}

void write_with_parents(const Path& file, std::string_view bytes) {
  attempt("创建父目录失败: ", [&] { create_dirs(file.parent_path()); });
  fs::write_file_atomic(file, bytes);
}

// The folder rule turns every character outside ASCII into "_", so two Chinese names of one length would share a
// folder and the second import would replace the first. Such a name carries a digest of itself, which keeps it apart
// from the others and still sends a repeated import of it to the same folder.
std::string skill_folder_name(std::string_view skill_name) {
  const std::string name = ascii_lower(fs::sanitize_path_segment(skill_name));
  const std::string_view given = trim(skill_name);
  if (std::ranges::all_of(given, [](unsigned char c) { return c < 0x80; })) return name;
  // At most 48 bytes: 39 of the cleaned name, a hyphen and 8 digits of the digest. The digest is
  // taken before lower-casing but after trimming, so outer blanks do not change the folder, while
  // a change of case does.
  return fmt::format("{}-{}", first_bytes(name, kMaxSkillNameChars - kSkillDigestChars - 1),
                     first_bytes(sha256_hex(given), kSkillDigestChars));
}

std::string with_front_matter(const std::string& name, const std::string& markdown) {
  // Text that already opens with front matter keeps its own, even if the name in it differs from
  // the folder's.
  if (trim_start(markdown).starts_with("---")) return markdown;
  return fmt::format(
      "---\nname: {0}\ndescription: User-imported writing guideline for research papers ({0})\n---\n\n{1}\n", name,
      trim(markdown));
}

}  // namespace

std::string opencode_read_workspace_file(App& app, const Path& workspace_dir, const std::string& rel_path) {
  const Path file = fs::resolve_path_within_root(trim(rel_path), check_workspace_scope(app, workspace_dir));
  return attempt("读取工作区文件失败: ", [&] { return read_text(file); });
}

std::string opencode_read_workspace_binary_base64(App& app, const Path& workspace_dir, const std::string& rel_path) {
  const Path file = fs::resolve_path_within_root(trim(rel_path), check_workspace_scope(app, workspace_dir));
  const std::string bytes = attempt("读取工作区二进制文件失败: ", [&] { return read_bytes(file); });
  const std::string_view type = look_up(kMediaTypes, lower_extension(file)).value_or("application/octet-stream");
  return base64_data_uri(type, bytes);
}

std::string opencode_write_workspace_file(App& app, const Path& workspace_dir, const std::string& rel_path,
                                          const std::string& content) {
  std::string relative = validate_workspace_relative_path(rel_path);
  write_with_parents(resolve_writable(relative, check_workspace_scope(app, workspace_dir)), content);
  return relative;
}

std::string opencode_write_workspace_binary(App& app, const Path& workspace_dir, const std::string& rel_path,
                                            const std::string& base64_data) {
  std::string relative = validate_workspace_relative_path(rel_path);
  const std::string_view encoded = trim(base64_data);
  // The length is tested before decoding, so an oversized text is never unpacked in memory.
  // Decoding in turn comes before any folder is made, so malformed Base64 leaves nothing on the
  // disk.
  if (encoded.size() > kMaxBase64Chars) fail("二进制文件超过 32 MB 限制");
  const Path file = resolve_writable(relative, check_workspace_scope(app, workspace_dir));
  const std::string bytes = attempt("Base64 解码失败: ", [&] { return base64_decode(encoded); });
  if (bytes.size() > kMaxBinaryBytes) fail("二进制文件超过 32 MB 限制");
  write_with_parents(file, bytes);
  return relative;
}

Path opencode_open_workspace_file_external(App& app, const std::string& workspace_dir, const std::string& rel_path) {
  const Path relative = validate_workspace_relative_path(rel_path);
  Path file = fs::resolve_path_within_root(relative, check_workspace_scope(app, trim(workspace_dir)));
  if (const std::string extension = lower_extension(file); is_one_of(extension, kExecutableExtensions)) {
    fail("出于安全限制，不允许直接用外部程序启动可执行文件 (.{})", extension);
  }
  if (!path_exists(file)) fail("找不到工作区文件: {}", trim(rel_path));
  if (!is_file(file)) fail("目标路径不是有效文件");
  attempt(fmt::format("无法调用本机关联软件打开文件 ({}): ", trim(rel_path)), [&] { open_with_default_program(file); });
  return file;
}

std::string opencode_import_skill_md(App& app, const Path& workspace_dir, const std::string& skill_name,
                                     const std::string& markdown_content) {
  std::string name = skill_folder_name(skill_name);
  const Path file =
      resolve_writable(Path(".opencode/skills") / name / "SKILL.md", check_workspace_scope(app, workspace_dir));
  attempt("创建技能目录失败: ", [&] { create_dirs(file.parent_path()); });
  // A second import under the same name replaces SKILL.md. Front matter added here carries the
  // folder's name, not the name as typed, so the two agree.
  attempt("保存自定义 Skill 失败: ", [&] { fs::write_file_atomic(file, with_front_matter(name, markdown_content)); });
  return name;
}

}  // namespace orvanta::workspace
