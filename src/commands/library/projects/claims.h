// The claims that a blueprint's paper makes, and the evidence for each. This table is apart from the ledger file that
// the agent keeps in a workspace.
#pragma once

#include "commands/library/store/database.h"

namespace orvanta::library {

struct ClaimEntryDto {
  /// Unique among all blueprints.
  std::string claim_id;
  std::string blueprint_id;
  std::string section_id;
  std::string sentence_snippet;
  std::string evidence_type;
  std::vector<std::string> ref_ids;
  std::optional<std::string> script_log_ref;
  std::string verification_status;
  int64_t updated_at = 0;
};
ORVANTA_RECORD(ClaimEntryDto, camel_case, claim_id, blueprint_id, section_id, sentence_snippet, evidence_type,
               (ref_ids, or_default), script_log_ref, verification_status, updated_at)

/// By section, then by id.
std::vector<ClaimEntryDto> library_list_claim_ledger(LibraryState& library, const std::string& blueprint_id);

/// Returns the blueprint's claims afterwards. A claim stays with the blueprint it was first stored under.
std::vector<ClaimEntryDto> library_upsert_claim_ledger(LibraryState& library, const std::string& blueprint_id,
                                                       std::vector<ClaimEntryDto> claims);

/// Makes the "claimLedger" array of a blueprint's document its only claims, taking over any that another one had.
void replace_blueprint_claims(Connection& db, const std::string& blueprint_id, const Json& ledger, int64_t now);

}  // namespace orvanta::library
