/*
 * Turns a requested id into an environment on disk that can run scripts. `install_domain_pack`
 * checks the id, takes the pack's mutex and then either returns the existing environment or hands
 * over to `install_fresh`, which picks an installer, creates the environment, fetches the packages
 * and writes the record, in that order. The mutex is held to the end, so a second request for the
 * same pack waits and then normally finds the finished one. Failures travel as exceptions, except
 * that a failed package index comes back as text so that the next can be tried.
 */
#include "commands/packs/installer.h"

#include "base/clock.h"
#include "base/deployment.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "platform/process.h"

namespace orvanta::packs {
namespace {

constexpr Duration kVenvLimit = 60s;
// The limit holds for each index separately: two indexes that both stall take 360 seconds, during
// which the pack stays locked.
constexpr Duration kInstallLimit = 180s;
/// pandas reads workbooks through it, and the runner offers .xlsx data to every pack.
constexpr std::string_view kWorkbookReader = "openpyxl";

struct PackPaths {
  Path folder;
  Path venv;
  Path python;
};

/// The road that makes the environment: uv, or the system's Python with its venv module.
struct Installer {
  // It is stored in the record as `installer_used` and also decides the branch in `is_uv`, so "uv"
  // must be spelt the same in `choose_installer`.
  std::string name;
  // Either the uv binary or the system's interpreter. The latter only creates the environment;
  // packages are then installed by the environment's own interpreter.
  Path program;

  bool is_uv() const { return name == "uv"; }
};

// The progress numbers are fixed marks, not measurements: 15 for creating the environment, 45 for
// the first index, 70 for any later one, 100 when ready, and 0 with the stage "error".
void emit_progress(App& app, const DomainPackSpec& spec, std::string_view stage, int progress,
                   std::string_view message) {
  app.emit("nerith-domain-pack-progress",
           Json::record({{"pack_id", spec.id}, {"stage", stage}, {"progress", progress}, {"message", message}}));
}

// Trimming and lowering let " Bio-Pack " find bio-pack. From here on the code builds paths and
// commands from the catalogue's entry, not from the requested text.
const DomainPackSpec& whitelisted(std::string_view requested_id) {
  if (const DomainPackSpec* spec = find_domain_pack(ascii_lower(trim(requested_id)))) return *spec;
  std::vector<std::string_view> ids;
  for (const DomainPackSpec& spec : domain_pack_catalogue()) ids.push_back(spec.id);
  fail("安全护栏：拒绝安装非白名单学科包 '{}'。官方白名单仅支持: {}", requested_id, join(ids, ", "));
}

PackPaths pack_paths(const DomainPackSpec& spec) {
  const Path folder = domain_packs_dir() / spec.id;
  return {folder, folder / "venv", venv_python_path(folder / "venv")};
}

Installer choose_installer(App& app, const DomainPackSpec& spec) {
  // uv wins whenever it is found; the system's Python is the fallback.
  if (const auto uv = find_uv()) return {"uv", *uv};
  if (const auto python = find_system_python()) return {"python-venv", *python};
  emit_progress(app, spec, "error", 0, "未检测到 uv 或 Python");
  fail(
      "本机未检测到 `uv` 或 `python`，无法按需下载专业学科绘图包（通用 21 种 Pyodide 图型与 Mermaid/ECharts/TikZ "
      "仍可直接使用）。");
}

std::string decoded(std::string_view bytes) { return trimmed(to_valid_utf8(bytes)); }

/// What each road says when the environment cannot be made.
struct VenvTexts {
  std::string_view start_failed;
  std::string_view timed_out;
  std::string_view event;
  std::string_view exit_failed;
};

constexpr VenvTexts kUvTexts{"调用 uv venv 失败: ", "uv 创建隔离虚拟环境超时", "创建隔离环境失败", "uv venv 失败: "};
constexpr VenvTexts kPythonTexts{"调用 python -m venv 失败: ", "python -m venv 创建隔离环境超时",
                                 "创建 Python 隔离环境失败", "python -m venv 失败: "};

void create_venv(App& app, const DomainPackSpec& spec, const Installer& installer, const Path& venv) {
  const VenvTexts& texts = installer.is_uv() ? kUvTexts : kPythonTexts;
  // With `--clear` both tools empty an existing environment first, so a reinstall does not mix
  // with leftovers of the earlier one.
  const std::vector<std::string> args = installer.is_uv() ? std::vector<std::string>{"venv", "--clear", venv}
                                                          : std::vector<std::string>{"-m", "venv", "--clear", venv};
  ProcessResult result;
  try {
    result = run_process({.program = installer.program, .args = args}, {.timeout = kVenvLimit});
  } catch (const OsError& cause) {
    fail("{}{}", texts.start_failed, cause.what());
  }
  // The timeout is tested before the exit status so that it gets its own message.
  if (result.timed_out) fail("{}", texts.timed_out);
  if (result.success()) return;
  emit_progress(app, spec, "error", 0, texts.event);
  fail("{}{}", texts.exit_failed, decoded(result.err));
}

CommandLine install_command(const Installer& installer, const PackPaths& paths, const DomainPackSpec& spec,
                            const std::string& index) {
  // uv works from outside and must be told the target environment with `--python`. The other road
  // runs the environment's own interpreter, so pip installs next to it, and `--no-input` keeps pip
  // from waiting for an answer nobody can give.
  CommandLine command =
      installer.is_uv()
          ? CommandLine{.program = installer.program,
                        .args = {"pip", "install", "--python", paths.python, "--index-url", index}}
          : CommandLine{.program = paths.python,
                        .args = {"-m", "pip", "install", "--disable-pip-version-check", "--no-input", "-i", index}};
  // The packages follow the options as plain arguments. For chem-pack that makes its five packages
  // plus the workbook reader, which the install record does not list.
  command.args.insert(command.args.end(), spec.packages.begin(), spec.packages.end());
  command.args.emplace_back(kWorkbookReader);
  return command;
}

/// Nothing when it succeeded, else what went wrong.
std::optional<std::string> try_index(const CommandLine& command, std::string_view index_name) {
  ProcessResult result;
  try {
    result = run_process(command, {.timeout = kInstallLimit});
  } catch (const OsError& cause) {
    return fmt::format("启动安装进程失败: {}", cause.what());
  }
  // Dividing by one second turns the duration into a plain number, here 180.
  if (result.timed_out) return fmt::format("{} 下载超时 ({}s)", index_name, kInstallLimit / 1s);
  if (result.success()) return std::nullopt;
  const std::string detail = decoded(result.err);
  // Standard error is preferred for the reason; standard output is used only when the former is
  // empty.
  return fmt::format("{} 安装失败: {}", index_name, detail.empty() ? decoded(result.out) : detail);
}

// Indexes are tried in their configured order, and the name of the first that works is returned to
// become `mirror_used`. If all fail, only the last one's message is reported.
std::string install_packages(App& app, const DomainPackSpec& spec, const Installer& installer, const PackPaths& paths) {
  std::string last_error;
  int progress = 45;
  for (const auto& index : deployment::package_indexes()) {
    emit_progress(
        app, spec, "installing", progress,
        fmt::format("正在按需下载 {}（{} 镜像，共 {} 个白名单包）…", spec.name, index.name, spec.packages.size()));
    const auto failure = try_index(install_command(installer, paths, spec, index.url), index.name);
    if (!failure) return std::string(index.name);
    last_error = *failure;
    progress = 70;
  }
  emit_progress(app, spec, "error", 0, "学科包下载失败");
  fail("按需安装 {} 失败：{}", spec.id, last_error);
}

void write_manifest(const Path& folder, const DomainPackManifest& manifest) {
  try {
    // The status list reads this file without the pack's lock, hence an atomic write and not a
    // plain one.
    fs::write_file_atomic(folder / "manifest.json", Json(manifest).dump_pretty());
  } catch (const Error& cause) {
    fail("写入学科包清单失败: {}", cause.what());
  }
}

/// A record that no longer describes the environment must not make it look installed.
void forget_manifest(const Path& folder) {
  // A failure is ignored, since on a first install there is no record to remove.
  if_possible([&] { remove_file(folder / "manifest.json"); });
}

InstalledDomainPack install_fresh(App& app, const DomainPackSpec& spec, const PackPaths& paths) {
  attempt("创建学科包目录失败: ", [&] { create_dirs(paths.folder); });
  emit_progress(app, spec, "creating_venv", 15, fmt::format("正在初始化 {} 隔离环境…", spec.name));
  // The installer is chosen before the old record is dropped, so a forced reinstall on a machine
  // that has lost both uv and Python fails with the existing pack still marked as installed.
  const Installer installer = choose_installer(app, spec);
  // Gone before the environment is touched, so that an install cut short, by a kill too, leaves the pack uninstalled.
  forget_manifest(paths.folder);
  try {
    create_venv(app, spec, installer, paths.venv);
    const std::string mirror = install_packages(app, spec, installer, paths);
    // A clock set before 1970 gives a negative time, which is raised to 0; cast directly, -1 would
    // become 18446744073709551615.
    const DomainPackManifest manifest{std::string(spec.id), spec.packages, installer.name, mirror,
                                      static_cast<uint64_t>(std::max<int64_t>(now_unix_millis(), 0))};
    write_manifest(paths.folder, manifest);
    emit_progress(app, spec, "ready", 100, fmt::format("{} 已就绪（本地已缓存，后续秒开）", spec.name));
    return {paths.python, manifest, &spec, false};
  } catch (const Error&) {
    // The record goes again if the failure came late, and the bare `throw` passes on the original
    // error.
    forget_manifest(paths.folder);
    throw;
  }
}

}  // namespace

std::shared_ptr<std::mutex> PackInstallLocks::lock_for(std::string_view id) {
  // This mutex guards only the map and is released on return. The caller locks the pack's own
  // mutex afterwards, so a long install of one pack does not hold up another.
  const std::lock_guard hold(registry_);
  auto found = locks_.find(id);
  if (found == locks_.end()) found = locks_.emplace(std::string(id), std::make_shared<std::mutex>()).first;
  return found->second;
}

InstalledDomainPack install_domain_pack(App& app, std::string_view requested_id, bool force) {
  const DomainPackSpec& spec = whitelisted(requested_id);
  // The pointer is declared before the guard and therefore destroyed after it, which keeps the
  // mutex alive until it is unlocked.
  const auto pack_lock = app.state<PackInstallLocks>().lock_for(spec.id);
  const std::lock_guard hold(*pack_lock);
  const PackPaths paths = pack_paths(spec);
  // The test runs under the lock, so a caller that waited for another's install sees its result
  // and returns with `from_cache` set. An interpreter without a readable record is not enough and
  // leads to a fresh install.
  if (!force && is_pack_interpreter(paths.python)) {
    if (auto manifest = read_domain_pack_manifest(paths.folder))
      return {paths.python, std::move(*manifest), &spec, true};
  }
  return install_fresh(app, spec, paths);
}

DomainPackInstallResult nerith_domain_pack_install(App& app, const std::string& pack_id, std::optional<bool> force) {
  const InstalledDomainPack pack = install_domain_pack(app, pack_id, force.value_or(false));
  return {.pack_id = std::string(pack.spec->id),
          .name = std::string(pack.spec->name),
          .from_cache = pack.from_cache,
          .installer_used = pack.manifest.installer_used,
          .mirror_used = pack.manifest.mirror_used,
          .installed_at_ms = pack.manifest.installed_at_ms};
}

}  // namespace orvanta::packs
