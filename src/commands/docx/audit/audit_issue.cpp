/*
 * Writes one finding as a JSON object with nothing left out: an empty snippet and the block index
 * 0 of a document-wide finding appear like other values.
 */
#include "commands/docx/audit/audit_issue.h"

namespace orvanta::docx {

Json audit_issue_json(const AuditIssue& issue) {
  return Json::object({{"id", issue.id},
                       {"severity", issue.severity},
                       {"category", issue.category},
                       {"title", issue.title},
                       {"detail", issue.detail},
                       {"blockIndex", issue.block_index},
                       {"snippet", issue.snippet},
                       {"fixable", issue.fixable}});
}

}  // namespace orvanta::docx
