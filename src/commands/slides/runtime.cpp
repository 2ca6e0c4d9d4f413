/*
 * Locates the converter folder and a Python that can run it, runs scripts in a scratch folder
 * under a time limit, and mirrors the converter to another place. detect_python_runtime tries its
 * candidates through run_script and keeps the first that works in a cache guarded by a mutex.
 * copy_ppt_master_skill compares a fingerprint of the source with a stamp in the target and copies
 * only when they differ.
 */
#include "commands/slides/runtime.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>

#include "base/environment.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/walk.h"
#include "platform/folders.h"

namespace orvanta::slides {
namespace {

using namespace std::chrono_literals;

// Serves two checks: whether a candidate is the real converter folder, and whether an earlier copy
// is still in place before its stamp is believed.
bool holds_marker_files(const Path& folder) {
  return is_file(folder / "SKILL.md") && is_file(folder / "scripts/svg_to_pptx.py") && is_file(folder / "LICENSE");
}

// The order is the priority, with the bundled resources ahead of places near the executable. A
// base folder that cannot be determined just adds no candidates.
std::vector<Path> skill_candidates() {
  std::vector<Path> candidates;
  if (const auto resources = if_possible(bundled_resources_dir)) {
    for (const char* tail : {"resources/skills/ppt-master", "skills/ppt-master", "ppt-master"}) {
      candidates.push_back(*resources / tail);
    }
  }
  if (const auto executable = if_possible(executable_path)) {
    candidates.push_back(executable->parent_path() / "resources/skills/ppt-master");
    candidates.push_back(executable->parent_path().parent_path() / "resources/skills/ppt-master");
  }
  return candidates;
}

// Only a working interpreter is stored. After a failure the cache stays empty, so installing the
// modules helps at the next call without a restart.
struct PythonCache {
  std::mutex mutex;
  std::optional<std::string> python;
};

PythonCache& python_cache() {
  static PythonCache cache;
  return cache;
}

// The user's choice comes first and repeats are dropped, to avoid probing twice:
// NERITH_PYTHON=python3 gives python3, python, /usr/bin/python3.
std::vector<std::string> python_candidates() {
  std::vector<std::string> candidates;
  const auto add = [&](std::string candidate) {
    if (!candidate.empty() && std::ranges::find(candidates, candidate) == candidates.end()) {
      candidates.push_back(std::move(candidate));
    }
  };
  if (const auto chosen = environment_variable("NERITH_PYTHON")) add(trimmed(*chosen));
  add("python");
  add("python3");
  // A python3 on the search path may be a shim that does not see the system's packages.
  add("/usr/bin/python3");
  return candidates;
}

// A start failure, a timeout and a failing exit status all count as no answer.
bool answers(const std::string& python, std::vector<std::string> args, Duration limit) {
  const ScriptRun run = run_script(python, std::move(args), limit);
  return run.started && !run.result.timed_out && run.result.success();
}

/// Every entry of the shipped folder but those below __pycache__, which the interpreter writes for itself.
void walk_skill(const Path& source, const std::function<void(const WalkEntry&)>& visit) {
  walk(source, [&](const WalkEntry& entry) {
    if (entry.name == "__pycache__") return WalkStep::skip_children;
    visit(entry);
    return WalkStep::proceed;
  });
}

void copy_skill_file(const WalkEntry& entry, const Path& copy) {
  try {
    create_dirs(copy.parent_path());
  } catch (const std::exception& reason) {
    fail("创建父目录 {} 失败: {}", copy.parent_path().native(), reason.what());
  }
  const FileInfo from = file_info(entry.path, Links::keep);
  // A copy of equal size that is not older than its source is taken as current, which avoids
  // rewriting unchanged files when just a few differ.
  if (const auto to = try_file_info(copy);
      to && to->kind == FileKind::file && to->size == from.size && to->modified >= from.modified) {
    return;
  }
  try {
    copy_regular_file(entry.path, copy);
    // Carries the source's time over to the copy, so that the comparison above is between times of
    // the same origin at the next sync.
    std::filesystem::last_write_time(copy, std::filesystem::last_write_time(entry.path));
  } catch (const std::exception& reason) {
    fail("同步 ppt-master 文件 {} 失败: {}", entry.relative, reason.what());
  }
}

}  // namespace

Path find_ppt_master_dir() {
  for (const Path& candidate : skill_candidates()) {
    if (holds_marker_files(candidate)) return candidate.lexically_normal();
  }
  fail("未找到内置的 ppt-master 引擎目录（resources/skills/ppt-master）");
}

std::string detect_python_runtime() {
  PythonCache& cache = python_cache();
  {
    // The lock is held just to read the cache, not during the probes, which may take 8 seconds
    // each. Two threads may therefore probe at once; the first to finish stores its result and
    // both return that one.
    const std::lock_guard lock(cache.mutex);
    if (cache.python) return *cache.python;
  }
  std::optional<std::string> fallback;
  const std::string probe = fmt::format("import {}; print('OK')", kConverterModules);
  for (const std::string& candidate : python_candidates()) {
    if (answers(candidate, {"-c", probe}, 8s)) {
      const std::lock_guard lock(cache.mutex);
      if (!cache.python) cache.python = candidate;
      return *cache.python;
    }
    // Remembers the first interpreter that runs but lacks the modules. It is not returned, but
    // lets the error name the Python to install them into.
    if (!fallback && answers(candidate, {"--version"}, 4s)) fallback = candidate;
  }
  if (fallback) {
    fail(
        "检测到 Python（{0}），但缺少演示编译核心依赖。请执行：`{0} -m pip install python-pptx XlsxWriter lxml Pillow "
        "PyYAML skia-pathops uharfbuzz`",
        *fallback);
  }
  fail("未检测到可用的 Python 3 运行时（请安装 Python 3.10+ 并安装 `python-pptx XlsxWriter lxml Pillow PyYAML`）");
}

ScriptRun run_script(const std::string& python, std::vector<std::string> args, Duration limit) {
  const TempDir scratch("orvanta-slides-");
  // The working folder and TMPDIR both point to the scratch folder, so temporary files stay
  // together. Without bytecode writing, running the scripts leaves no __pycache__ in the converter
  // folder.
  const CommandLine command{
      .program = python,
      .args = std::move(args),
      .cwd = scratch.path(),
      .env = {{"PYTHONUTF8", "1"}, {"TMPDIR", scratch.path().native()}, {"PYTHONDONTWRITEBYTECODE", "1"}}};
  ScriptRun run;
  try {
    run.result = run_process(command, {.timeout = limit, .kill_leftovers = true});
    run.started = true;
  } catch (const OsError& reason) {
    // Failing to start is reported in the result, not thrown, so callers must test started before
    // they read result.
    run.start_error = reason.what();
  }
  return run;
}

std::string script_detail(const ProcessResult& result) {
  std::string detail = trimmed(to_valid_utf8(result.err));
  if (detail.empty()) detail = trimmed(to_valid_utf8(result.out));
  return detail;
}

std::string skill_fingerprint(const Path& source) {
  uint64_t files = 0;
  uint64_t bytes = 0;
  int64_t latest = 0;
  walk_skill(source, [&](const WalkEntry& entry) {
    if (entry.kind != FileKind::file) return;
    ++files;
    if (const auto info = try_file_info(entry.path, Links::keep)) {
      // The sum stops at the largest value instead of wrapping round to a small one.
      bytes = bytes > UINT64_MAX - info->size ? UINT64_MAX : bytes + info->size;
      const int64_t seconds =
          std::chrono::duration_cast<std::chrono::seconds>(info->modified.time_since_epoch()).count();
      latest = std::max(latest, seconds);
    }
  });
  return fmt::format("{}|{}|{}|{}", source.native(), files, bytes, latest);
}

// Adds and overwrites files but removes none, so a file dropped from the source stays in the
// target.
void copy_ppt_master_skill(const Path& source, const Path& target) {
  const std::string fingerprint = skill_fingerprint(source);
  const Path stamp = target / ".nerith-sync-stamp";
  if (holds_marker_files(target)) {
    if (const auto written = if_possible([&] { return read_text(stamp); }); written && trim(*written) == fingerprint) {
      return;
    }
  }
  try {
    create_dirs(target);
  } catch (const std::exception& reason) {
    fail("创建 ppt-master 技能目录失败: {}", reason.what());
  }
  walk_skill(source, [&](const WalkEntry& entry) {
    const Path copy = target / entry.relative;
    if (entry.kind == FileKind::directory) {
      try {
        create_dirs(copy);
      } catch (const std::exception& reason) {
        fail("创建子目录 {} 失败: {}", copy.native(), reason.what());
      }
    } else if (entry.kind == FileKind::file) {
      // Entries that are neither folders nor regular files are passed over.
      copy_skill_file(entry, copy);
    }
  });
  // Written last, so a copy that broke off leaves no matching stamp and is taken up again next
  // time. Failing to write it costs no more than another sync.
  if_possible([&] { write_bytes(stamp, fingerprint); });
}

}  // namespace orvanta::slides
