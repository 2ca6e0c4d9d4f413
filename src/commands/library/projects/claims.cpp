/*
 * Stores claims in the claim_ledger table by two routes that differ when an id already exists. The
 * upsert route takes typed entries, updates rows in place and hands back the blueprint's list. The
 * replace route takes the raw JSON of a document, clears the blueprint's rows and inserts the
 * document's claims in their stead. Both fill the same nine columns in the order of kClaimColumns,
 * so that list, the record and the numbered parameters must change together.
 */
#include "commands/library/projects/claims.h"

#include "base/text.h"

namespace orvanta::library {
namespace {

/// In the order of `ClaimEntryDto`'s fields.
constexpr std::string_view kClaimColumns =
    "claim_id, blueprint_id, section_id, sentence_snippet, evidence_type, ref_ids_json, script_log_ref, "
    "verification_status, updated_at";

// The update part leaves out blueprint_id, so ?2 counts only for a new row and a known claim keeps
// its blueprint.
constexpr char kUpsertClaim[] = R"(
  INSERT INTO claim_ledger ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
  ON CONFLICT(claim_id) DO UPDATE SET
    section_id = ?3, sentence_snippet = ?4, evidence_type = ?5, ref_ids_json = ?6, script_log_ref = ?7,
    verification_status = ?8, updated_at = ?9)";

// REPLACE removes the row that holds the same id, whichever blueprint it had, and so moves the
// claim to this one.
constexpr char kReplaceClaim[] = "INSERT OR REPLACE INTO claim_ledger ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

std::vector<ClaimEntryDto> read_claims(Connection& db, const std::string& blueprint_id) {
  return db.query<ClaimEntryDto>(
      fmt::format("SELECT {} FROM claim_ledger WHERE blueprint_id = ?1 ORDER BY section_id, claim_id", kClaimColumns),
      blueprint_id);
}

// Missing fields get defaults: "literature", "unverified" and an empty JSON list. The refIds value
// is stored as the JSON it came as.
void store_document_claim(Connection& db, const std::string& blueprint_id, const Json& claim, int64_t now) {
  db.execute(fmt::format(kReplaceClaim, kClaimColumns), claim["claimId"].text(), blueprint_id,
             claim["sectionId"].text(), claim["sentenceSnippet"].text(),
             claim["evidenceType"].as_string().value_or("literature"),
             claim.contains("refIds") ? claim["refIds"].dump() : "[]", claim["scriptLogRef"].as_string(),
             claim["verificationStatus"].as_string().value_or("unverified"), now);
}

}  // namespace

std::vector<ClaimEntryDto> library_list_claim_ledger(LibraryState& library, const std::string& blueprint_id) {
  return read_claims(*library.reader(), blueprint_id);
}

std::vector<ClaimEntryDto> library_upsert_claim_ledger(LibraryState& library, const std::string& blueprint_id,
                                                       std::vector<ClaimEntryDto> claims) {
  const int64_t now = now_unix_secs();
  return library.write([&](Connection& db) {
    for (ClaimEntryDto& claim : claims) {
      // The arguments win over whatever blueprint and time the caller's entries carry.
      claim.blueprint_id = blueprint_id;
      claim.updated_at = now;
      attempt("更新 Claim Ledger 失败: ", [&] { db.execute(fmt::format(kUpsertClaim, kClaimColumns), claim); });
    }
    return read_claims(db, blueprint_id);
  });
}

void replace_blueprint_claims(Connection& db, const std::string& blueprint_id, const Json& ledger, int64_t now) {
  // Deleting first drops the claims that the document no longer lists; an empty ledger leaves
  // none.
  db.execute("DELETE FROM claim_ledger WHERE blueprint_id = ?1", blueprint_id);
  for (const Json& claim : ledger.items()) {
    // The id is the row's key, so an entry without one is skipped rather than failing the rest.
    if (is_blank(claim["claimId"].text())) continue;
    attempt("同步 Claim Ledger 失败: ", [&] { store_document_claim(db, blueprint_id, claim, now); });
  }
}

}  // namespace orvanta::library
