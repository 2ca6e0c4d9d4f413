/*
 * Binds command names to the functions that carry them out, together with the argument names each
 * command takes. The exported feature holds two hooks: one puts a LibraryState under the app's
 * management, the other passes a single CommandTable by reference through six helpers, one for
 * each area of the library. No command runs here; the functions are only handed to the table. All
 * but three commands also carry a Chinese message for the failure of their task.
 */
#include "commands/library/commands.h"

#include "commands/library/import/pdf_import.h"
#include "commands/library/import/scan.h"
#include "commands/library/import/text_import.h"
#include "commands/library/import/zotero_sync.h"
#include "commands/library/projects/blueprints.h"
#include "commands/library/projects/claims.h"
#include "commands/library/projects/default_workspace.h"
#include "commands/library/projects/projects.h"
#include "commands/library/search/chunk_search.h"
#include "commands/library/search/page_index.h"
#include "commands/library/store/annotations.h"
#include "commands/library/store/collections.h"
#include "commands/library/store/database.h"
#include "commands/library/store/paper_meta.h"

namespace orvanta::library {
namespace {

// The failure texts end in a colon and a space, so each reads as the lead-in to a detail; a new
// one should keep that ending.
void register_papers(CommandTable& table) {
  // The one command whose name differs from its function, so a search for the command name does
  // not lead to the code behind it.
  table.add("library_list_papers", query_library_papers).on_task_failure("后台查询文献列表失败: ");
  // Takes the whole paper as one argument, whereas library_update_paper_meta below lists every
  // field by name; a new editable field needs its own name there.
  table.add("library_upsert_paper", library_upsert_paper, {"paper"}).on_task_failure("后台写入文献失败: ");
  // Only the year has a companion flag, clearYear, which is an argument in its own right. Callers
  // depend on these spellings.
  table
      .add("library_update_paper_meta", library_update_paper_meta,
           {"paperId", "title", "authors", "year", "clearYear", "venue", "doi", "arxivId", "abstractText",
            "citationCount", "sourceUrl", "entryType", "volume", "issue", "pages", "publisher", "tags", "notes"})
      .on_task_failure("后台更新文献元信息失败: ");
  table.add("library_delete_paper", library_delete_paper, {"paperId"}).on_task_failure("后台删除文献失败: ");
  // Vectors come in with the call, here beside the pages and in library_search_chunks as
  // queryEmbedding.
  table.add("library_index_paper_pages", library_index_paper_pages, {"paperId", "pages", "embeddings"})
      .on_task_failure("后台索引 PDF 页面失败: ");
  table.add("library_search_chunks", library_search_chunks, {"query", "paperIds", "topK", "queryEmbedding"})
      .on_task_failure("后台检索文献分块失败: ");
}

void register_imports(CommandTable& table) {
  table.add("explore_scan_paths", explore_scan_paths, {"paths"}).on_task_failure("扫描本地路径失败: ");
  table.add("library_import_bibtex", library_import_bibtex, {"bibText"}).on_task_failure("后台导入 BibTeX 失败: ");
  table.add("library_import_enw_ris", library_import_enw_ris, {"content", "formatHint", "collectionId"})
      .on_task_failure("后台导入 .enw/.ris 失败: ");
  table.add("library_zotero_sync", library_zotero_sync, {"zoteroPath", "useBbt", "bbtUrl"})
      .on_task_failure("后台同步 Zotero 快照失败: ");
  table.add("library_import_pdf", library_import_pdf, {"sourcePath", "titleHint"})
      .on_task_failure("后台导入 PDF 失败: ");
  // Names a paper by its id, while library_import_pdf starts from a file and a title hint alone.
  table.add("library_attach_pdf", library_attach_pdf, {"paperId", "sourcePath"}).on_task_failure("后台绑定 PDF 失败: ");
  table.add("library_download_and_add_pdf", library_download_and_add_pdf, {"paper"})
      .on_task_failure("后台保存下载文献失败: ");
  // Has no failure text of its own, unlike library_download_and_add_pdf, which takes a paper
  // instead of an id and an address.
  table.add("library_download_pdf_for_paper", library_download_pdf_for_paper, {"paperId", "pdfUrl"});
}

void register_collections(CommandTable& table) {
  table.add("library_create_collection", library_create_collection, {"name", "parentId"})
      .on_task_failure("创建文献分组失败: ");
  table.add("library_rename_collection", library_rename_collection, {"collectionId", "name"})
      .on_task_failure("重命名文献分组失败: ");
  table.add("library_delete_collection", library_delete_collection, {"collectionId"})
      .on_task_failure("删除文献分组失败: ");
  table.add("library_list_collections", library_list_collections).on_task_failure("读取文献分组失败: ");
  // The assigned argument tells the two directions apart; the table has no separate command for
  // taking a paper out of a collection.
  table.add("library_assign_paper_collection", library_assign_paper_collection, {"paperId", "collectionId", "assigned"})
      .on_task_failure("更新文献分组关联失败: ");
}

void register_annotations(CommandTable& table) {
  table.add("library_upsert_pdf_annotation", library_upsert_pdf_annotation, {"input"})
      .on_task_failure("保存 PDF 批注失败: ");
  table.add("library_list_paper_annotations", library_list_paper_annotations, {"paperId"})
      .on_task_failure("读取 PDF 批注失败: ");
  table.add("library_delete_pdf_annotation", library_delete_pdf_annotation, {"annotationId"})
      .on_task_failure("删除 PDF 批注失败: ");
}

void register_projects(CommandTable& table) {
  table.add("library_create_research_project", library_create_research_project, {"input"})
      .on_task_failure("后台创建研究项目失败: ");
  table.add("library_update_research_project", library_update_research_project, {"project"})
      .on_task_failure("后台更新研究项目失败: ");
  table.add("library_list_research_projects", library_list_research_projects).on_task_failure("读取研究项目列表失败: ");
  table.add("library_delete_research_project", library_delete_research_project, {"projectId"})
      .on_task_failure("后台删除研究项目失败: ");
  // Takes a list of papers in one call, where library_assign_paper_collection takes a single
  // paperId.
  table.add("library_set_project_papers", library_set_project_papers, {"projectId", "paperIds", "assigned"});
  table.add("library_open_project_folder", library_open_project_folder, {"projectId"});
  // Lacks the library_ prefix, as does explore_scan_paths, so selecting this feature's commands by
  // prefix would miss both.
  table.add("workspace_ensure_default", workspace_ensure_default).on_task_failure("后台初始化默认工作区失败: ");
}

void register_blueprints(CommandTable& table) {
  table.add("library_list_paper_blueprints", library_list_paper_blueprints, {"projectId"})
      .on_task_failure("后台列出论文蓝图失败: ");
  table.add("library_get_paper_blueprint", library_get_paper_blueprint, {"blueprintId"})
      .on_task_failure("后台读取论文蓝图失败: ");
  table.add("library_save_paper_blueprint", library_save_paper_blueprint, {"blueprint"})
      .on_task_failure("后台保存论文蓝图失败: ");
  // Claims hang on a blueprint, not on a project: both ledger commands take blueprintId.
  table.add("library_list_claim_ledger", library_list_claim_ledger, {"blueprintId"})
      .on_task_failure("后台读取 Claim Ledger 失败: ");
  table.add("library_upsert_claim_ledger", library_upsert_claim_ledger, {"blueprintId", "claims"})
      .on_task_failure("后台更新 Claim Ledger 失败: ");
}

// A new helper takes effect only once it is called here, because feature reaches the table through
// this function alone.
void register_commands(CommandTable& table) {
  register_papers(table);
  register_imports(table);
  register_collections(table);
  register_annotations(table);
  register_projects(table);
  register_blueprints(table);
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern first, so the include of
// commands.h is what lets other files link to this.
const Feature feature{.manage = [](App& app) { app.manage<LibraryState>(); }, .add_commands = register_commands};

}  // namespace orvanta::library
