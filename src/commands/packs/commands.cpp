/*
 * Connects the domain packs to their two users, the page and the agent. The page's commands are
 * registered by name in the command table, while the agent's tools call the two JSON functions
 * directly. Both ways of installing end in the same `install_domain_pack`, and so share its
 * whitelist, locks and reuse of finished environments.
 */
#include "commands/packs/commands.h"

#include "base/text.h"
#include "commands/packs/installer.h"
#include "shell/command_table.h"

namespace orvanta::packs {
namespace {

std::vector<DomainPackStatus> nerith_domain_packs_list() { return list_domain_pack_status(); }

/// Free objects list their keys in order, as the agent's other tools write them.
Json sorted(const Json& record) { return Json::object(record.members()); }

void register_commands(CommandTable& table) {
  table.add("nerith_domain_packs_list", nerith_domain_packs_list).on_task_failure("读取学科包列表失败: ");
  // The argument names stand in the order of the function's parameters after `app`.
  table.add("nerith_domain_pack_install", nerith_domain_pack_install, {"packId", "force"});
}

}  // namespace

Json list_domain_packs() {
  std::vector<Json> packs;
  for (const DomainPackStatus& status : list_domain_pack_status()) packs.push_back(sorted(Json(status)));
  return Json::object({
      {"policy",
       "Whitelisted official scientific domain packs only (MIT / Apache-2.0 / BSD-3). Isolated uv venv cache."},
      {"uv_available", find_uv().has_value()},
      {"packs", packs},
      {"hint",
       "当任务需要专业学科图（如 Circos/进化树/RDKit 分子式/DID 平行趋势/复杂网络）时，调用 "
       "nerith_ensure_domain_pack(pack_id=...) 按需下载，然后调用 nerith_run_domain_python 执行绘图。"},
  });
}

Json ensure_domain_pack(App& app, const Json& arguments) {
  // Arguments that are not an object are caught before they are indexed, and a blank id counts as
  // missing.
  const auto pack_id = arguments.is_object() ? non_blank(arguments["pack_id"].as_string()) : std::nullopt;
  if (!pack_id) {
    fail("缺少必填参数 pack_id（如 'bio-pack' | 'chem-pack' | 'econ-stat-pack' | 'network-geo-pack'）");
  }
  // An absent flag is an empty optional, which does not equal true, so the default is to reuse the
  // environment.
  const bool force = arguments["force_reinstall"].as_bool() == true;
  const InstalledDomainPack pack = install_domain_pack(app, *pack_id, force);
  const DomainPackSpec& spec = *pack.spec;
  return Json::object({
      {"status", "ready"},
      {"pack_id", spec.id},
      {"name", spec.name},
      {"from_cache", pack.from_cache},
      {"installer_used", pack.manifest.installer_used},
      {"mirror_used", pack.manifest.mirror_used},
      {"packages", pack.manifest.packages},
      {"capabilities", spec.capabilities},
      {"domain_skill_guide", spec.guide()},
      {"hint", fmt::format("{} 已就绪。请参考 domain_skill_guide 直接调用 nerith_run_domain_python(pack_id='{}', "
                           "python_code=..., output_name=...) 绘图。",
                           spec.name, spec.id)},
  });
}

// The locks must be in the application's state before the first install, which fetches them from
// there.
const Feature feature{.manage = [](App& app) { app.manage<PackInstallLocks>(); }, .add_commands = register_commands};

}  // namespace orvanta::packs
