// The workspace's claim ledger: each core claim of the paper with the evidence it rests on. The file can be edited by
// hand, so its entries are read leniently and written back as they were found.
#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/fs/atomic_write.h"
#include "commands/latex/main_file.h"
#include "commands/manuscript_checks/gates.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {
namespace {

using manuscript_checks::kClaimLedgerFile;
using manuscript_checks::Severity;

// Counted in bytes, so an id in Chinese characters reaches it with fewer letters.
constexpr size_t kMaxIdBytes = 48;
/// In both lists the first is the default.
constexpr std::string_view kEvidenceTypes[] = {"literature_fulltext", "experiment_run", "math_derivation"};
constexpr std::string_view kStatuses[] = {"unverified", "supported", "partial", "contradicted"};
// What a supported literature claim must quote: read_claim stores all three, and
// lacks_literature_receipt looks for blanks among them.
constexpr std::string_view kReceiptKeys[] = {"source", "locator", "excerpt"};
/// Every upsert rewrites the whole ledger, so no one text may grow it without end. An excerpt quotes a passage.
constexpr std::pair<std::string_view, size_t> kTextLimitsKiB[] = {
    {"claim", 8}, {"excerpt", 16}, {"source", 4}, {"locator", 4}, {"manuscript_location", 4}, {"limitations", 4}};

// One finding of the audit. Its id is "?" when the claim's own id is not a string.
struct AuditIssue {
  std::string id;
  Severity severity;
  std::string code;
  std::string message;
};
ORVANTA_RECORD(AuditIssue, snake_case, code, id, message, severity)

Json read_ledger(const Path& file) {
  const std::string text = attempt("读取 claim_ledger.json 失败: ", [&] { return read_text(file); });
  return attempt("claim_ledger.json 格式无效: ", [&] { return Json::parse(text); });
}

/// Whatever is no ledger is refused, since writing would replace it.
Json::Array read_claims_for_update(const Path& file) {
  if (!is_file(file)) return {};
  const Json ledger = read_ledger(file);
  if (!ledger["claims"].is_array()) fail("claim_ledger.json 格式无效: missing array `claims`");
  return ledger["claims"].items();
}

std::string read_choice(const ToolArguments& args, std::string_view key, std::span<const std::string_view> choices) {
  // An absent value takes the first choice, but a text is compared as it came: "" and " supported"
  // are both refused.
  std::string value = args.untrimmed_text(key).value_or(std::string(choices.front()));
  if (!is_one_of(value, choices)) fail("不支持的 {}: {}", key, value);
  return value;
}

// Builds the complete entry from the arguments alone, without looking at an earlier one of the
// same id. The artifact fields start as null for bind_artifact to fill, and the caller adds
// updated_ms.
Json read_claim(const ToolArguments& args) {
  const auto id = args.text("id");
  if (!id || id->size() > kMaxIdBytes) fail("id 不能为空（建议如 C1、E1、T1）");
  Json claim = Json::object({{"id", id},
                             {"claim", args.required_text("claim")},
                             {"evidence_type", read_choice(args, "evidence_type", kEvidenceTypes)},
                             {"status", read_choice(args, "status", kStatuses)},
                             {"manuscript_location", args.text("manuscript_location")},
                             {"limitations", args.text("limitations")},
                             {"artifact_path", nullptr},
                             {"artifact_sha256", nullptr}});
  for (std::string_view key : kReceiptKeys) claim.set(key, args.text(key));
  for (const auto& [key, kib] : kTextLimitsKiB) {
    // The limit is in bytes: a claim of 8192 passes, one of 8193 fails.
    if (claim[key].text().size() > kib * 1024) fail("{} 超过 {} KB 上限", key, kib);
  }
  return claim;
}

// Nothing when the file is missing or cannot be read.
std::optional<std::string> file_sha256_hex(const Path& file) {
  return if_possible([&] { return sha256_hex_of_file(file); });
}

/// Whether the artifact exists; nothing when the call names none.
std::optional<bool> bind_artifact(const ToolCall& call, Json& claim) {
  const auto argument = call.args.text("artifact_path");
  if (!argument) return std::nullopt;
  const auto path = workspace_relative_path(*argument);
  if (!path) fail("非法 artifact_path: {}", latex::with_forward_slashes(*argument));
  const Path file = call.resolve(*path);
  // Stores the form with forward slashes, so "runs\a.csv" is recorded as "runs/a.csv". A file that
  // does not exist yet is still recorded, without a hash, and the caller learns of it from the
  // returned false.
  claim.set("artifact_path", path);
  claim.set("artifact_sha256", file_sha256_hex(file));
  return is_file(file);
}

bool lacks_literature_receipt(const Json& claim) {
  // An evidence type that is missing or not a string counts as literature, the default of
  // read_choice, so a hand-written entry without one still needs its receipt.
  const bool is_literature = !claim["evidence_type"].is_string() || claim["evidence_type"] == kEvidenceTypes[0];
  const auto is_missing = [&](std::string_view key) { return is_blank(claim[key].text()); };
  return claim["status"] == "supported" && is_literature && std::ranges::any_of(kReceiptKeys, is_missing);
}

// The checks are independent and add up: a contradicted claim whose artifact is gone gets two
// blocking issues. A claim without an artifact path is done after the first two checks.
void audit_claim(const ToolCall& call, const Json& claim, std::vector<AuditIssue>& issues) {
  const auto report = [&](Severity severity, const char* code, std::string message) {
    issues.push_back({claim["id"].as_string().value_or("?"), severity, code, std::move(message)});
  };
  if (claim["status"] == "contradicted") {
    report(Severity::blocking, "CONTRADICTED", "主张与核验来源或实验输出矛盾，必须修订或撤回");
  }
  if (lacks_literature_receipt(claim)) {
    report(Severity::warning, "INCOMPLETE_LITERATURE_RECEIPT",
           "已标为 supported 的文献主张缺少完整 source / locator / excerpt");
  }

  const auto artifact = non_blank(claim["artifact_path"].text());
  if (!artifact) return;
  // A path that resolve refuses, perhaps typed in by hand, is reported as a missing artifact
  // instead of ending the audit for the claims after it.
  const auto file = if_possible([&] { return call.resolve(*artifact); });
  if (!file || !is_file(*file)) return report(Severity::blocking, "MISSING_ARTIFACT", "绑定产物不存在: " + *artifact);
  const auto recorded = claim["artifact_sha256"].as_string();
  // Drift needs two hashes that differ. A claim recorded without a hash is not checked, and a file
  // that cannot be hashed falls back to the recorded value and so counts as unchanged.
  if (recorded && file_sha256_hex(*file).value_or(*recorded) != *recorded) {
    report(Severity::warning, "ARTIFACT_DRIFT",
           fmt::format("绑定产物 {} 的 SHA-256 已变化，请复核主张数值是否同步", *artifact));
  }
}

std::map<std::string, size_t> count_by_status(const Json::Array& claims) {
  std::map<std::string, size_t> counts;
  // Starts every known status at 0, so that the report names all four even for an empty ledger.
  for (std::string_view status : kStatuses) counts.emplace(status, 0);
  for (const Json& claim : claims) {
    const std::string& status = claim["status"].text();
    // A status outside the list, such as a hand-written "done", is counted as unverified, which
    // keeps the counts adding up to the total.
    ++counts[counts.contains(status) ? status : "unverified"];
  }
  return counts;
}

}  // namespace

// Checks the arguments and hashes the artifact before it takes the workspace's lock, so a bad call
// fails without touching the ledger and a large artifact does not hold up other calls.
std::string upsert_workspace_claim(const ToolCall& call) {
  Json claim = read_claim(call.args);
  const auto artifact_exists = bind_artifact(call, claim);
  const Path file = call.resolve_for_writing(kClaimLedgerFile);
  attempt("创建状态目录失败: ", [&] { create_dirs(file.parent_path()); });

  // Covers reading, changing and writing the ledger. Without it, two upserts could read the same
  // claims, and the later write would lose the other's entry.
  const auto turn = call.server().ledger_locks.lock(call.workspace);
  Json::Array claims = read_claims_for_update(file);
  claim.set("updated_ms", now_unix_millis());
  // A match is replaced whole and in its place, so a field left out of this call becomes null even
  // if the old entry had it. If the file holds an id twice, only the first is replaced.
  auto slot = std::ranges::find_if(claims, [&](const Json& other) { return other["id"] == claim["id"]; });
  // Settled before emplace_back, which may invalidate slot; the answer below needs it as well.
  const bool is_new = slot == claims.end();
  (is_new ? claims.emplace_back() : *slot) = claim;
  const Json ledger = Json::object({{"version", 1}, {"updated_ms", claim["updated_ms"]}, {"claims", claims}});
  attempt("写入 claim_ledger.json 失败: ", [&] { fs::write_file_atomic(file, ledger.dump_pretty()); });

  return Json::object({{"action", is_new ? "created" : "updated"},
                       {"ledger_path", kClaimLedgerFile},
                       {"total_claims", claims.size()},
                       {"artifact_exists", artifact_exists},
                       {"claim", claim}})
      .dump_pretty();
}

// Reports on the ledger without changing it. A workspace without one gets zero counts, no issues
// and a hint, but no "pass" field, so a missing ledger cannot be read as a passed audit.
std::string audit_workspace_claims(const ToolCall& call) {
  const Path file = call.resolve(kClaimLedgerFile);
  const bool exists = is_file(file);
  const Json::Array claims = exists ? read_ledger(file)["claims"].items() : Json::Array{};
  std::vector<AuditIssue> issues;
  for (const Json& claim : claims) audit_claim(call, claim, issues);

  Json audit = Json::object({{"exists", exists},
                             {"ledger_path", kClaimLedgerFile},
                             {"total", claims.size()},
                             {"counts", count_by_status(claims)},
                             {"issues", issues}});
  if (exists) {
    audit.set("claims", claims);
    // Only blocking issues fail the audit: three warnings still pass, one missing artifact does
    // not.
    audit.set("pass", std::ranges::count(issues, Severity::blocking, &AuditIssue::severity) == 0);
  } else {
    audit.set("hint", "尚未建立证据账本，可使用 nerith_upsert_claim 逐条登记核心主张与依据。");
  }
  return audit.dump_pretty();
}

}  // namespace orvanta::tool_server
