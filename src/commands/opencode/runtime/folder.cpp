/*
 * Lays out the folder that the agent starts from: embedded resources are sorted by their path
 * prefix into skills, prompts and the guard plug-in, and the configuration is written last. Each
 * failure is given a message that names the step, and it ends the preparation. Existing files of
 * the same name are overwritten, while the data and cache folders are only created. The log is
 * separate and may fail without stopping anything.
 */
#include "commands/opencode/runtime/folder.h"

#include "base/files.h"
#include "base/text.h"
#include "shell/resources.h"

namespace orvanta::opencode {
namespace {

/// Left over from earlier releases.
constexpr std::string_view kObsoleteSkillPaths[] = {
    "frontend-slides",
    "dom-to-pptx-skill",
    "minimax-slide-design",
    "pptagent-reflective",
    "zelmar-slides/references/golden-slide-exemplars.md",
    "zelmar-slides/references/slide-design-principles.md",
    "zelmar-slides/references/data-visualization-slides.md",
    "zelmar-slides/references/talk-and-design-guide.md",
    "zelmar-slides/references/visual-widgets-and-palettes.md",
    "zelmar-slides/references/zelmar-components.md",
    "zelmar-slides/references/infographic-playbook.md",
    "zelmar-slides/references/html-slide-contract.md",
};

void make_folder(const Path& folder, std::string_view action) {
  attempt(action, [&] { create_dirs(folder); });
}

void write(const Path& file, std::string_view content, std::string_view action) {
  attempt(action, [&] { write_bytes(file, content); });
}

// Obsolete paths go first, and one that cannot be removed does not stop the start. After that
// "agent/skills/a/b/c.md" becomes "a/b/c.md" in this folder, with its parent folder made on the
// way.
void write_skills(const Path& folder) {
  make_folder(folder, "创建内置技能目录失败: ");
  for (const std::string_view path : kObsoleteSkillPaths) if_possible([&] { remove_tree(folder / path); });
  for (const auto& [path, content] : resource_files()) {
    const auto name = strip_prefix(path, "agent/skills/");
    if (!name) continue;
    const Path file = folder / *name;
    make_folder(file.parent_path(), fmt::format("创建内置技能目录 {} 失败: ", file.parent_path()));
    write(file, content, fmt::format("写入内置技能文件 {} 失败: ", file));
  }
}

// Each prompt ends with the shared confidentiality text, one blank line after its own. Only the
// top folder is made here, so prompts must lie directly under "agent/prompts/".
void write_prompts(const Path& folder) {
  make_folder(folder, "创建角色提示词目录失败: ");
  for (const auto& [path, content] : resource_files()) {
    const auto name = strip_prefix(path, "agent/prompts/");
    if (!name) continue;
    write(folder / *name, fmt::format("{}\n\n{}", trim_end(content), resource("agent/confidentiality.md")),
          fmt::format("写入提示词 {} 失败: ", *name));
  }
}

void write_guard(const Path& folder) {
  make_folder(folder, "创建内置插件目录失败: ");
  write(folder / "nerith-guard.js", resource("agent/plugins/nerith-guard.js"),
        "写入内置守护插件 nerith-guard.js 失败: ");
}

}  // namespace

void RuntimeFolder::prepare(const Json& config_document) const {
  make_folder(config, "创建运行时配置目录失败: ");
  make_folder(data, "创建运行时数据目录失败: ");
  make_folder(cache, "创建运行时缓存目录失败: ");
  write_skills(config / "skills");
  write_guard(config / "plugins");
  write_prompts(config / "prompts");
  write(config_file, config_document.dump_pretty(), "写入 opencode.json 失败: ");
}

// Emptying the file is also the test of whether it can be written; if that fails, the agent runs
// without a log.
Stream RuntimeFolder::fresh_log() const {
  const Path file = root / "logs/opencode.log";
  const bool is_ready = if_possible([&] {
    create_dirs(file.parent_path());
    write_bytes(file, "");
  });
  return is_ready ? Stream::file(file) : Stream::discard();
}

}  // namespace orvanta::opencode
