/*
 * Runs the commands that translate a paper's PDF, look up a finished translation and cancel a
 * running one. A translation is first admitted to the shared PdfTranslationState, which yields its
 * cancel signal, and a guard takes it out again however it ends. It then goes from source to
 * digest to cache; only on a miss does it copy the source, run the translator in a work folder and
 * move the result into the cache. Cancellation is checked between the steps, and the digest ties
 * the result to the source it was made from.
 */
#include "commands/translation/commands.h"

#include "base/files.h"
#include "commands/translation/cache.h"
#include "commands/translation/translator.h"
#include "shell/command_table.h"

namespace orvanta::translation {
namespace {

constexpr std::string_view kNotBound = "请先为这篇论文绑定本地 PDF。";
constexpr std::string_view kChanged = "翻译期间原始 PDF 已更改，请重新发起翻译。";

void check_cancel(const TranslatorRun& run) {
  if (run.cancel.stop_requested()) fail("{}", kCancelled);
}

PaperPdfSource bound_source(App& app, const std::string& paper_id) {
  auto source = resolve_paper_source_pdf(app.state<library::LibraryState>(), paper_id);
  if (std::holds_alternative<NotBound>(source)) fail("{}", kNotBound);
  return std::get<PaperPdfSource>(std::move(source));
}

std::string source_digest(const Path& source) {
  const auto digest = if_possible([&] { return hash_and_copy_pdf(source); });
  if (!digest) fail("无法读取原始 PDF。");
  return *digest;
}

/// Hashes again only when the file's size or time has changed since the last digest.
std::string remembered_source_digest(PdfTranslationState& state, const Path& source) {
  // Size and time are taken before the hashing. If the file changes while it is read, the memo
  // carries the old values, and the next call with the new ones hashes again.
  const auto info = try_file_info(source);
  if (!info) fail("无法读取原始 PDF。");
  if (auto digest = state.remembered_digest(source, info->size, info->modified)) return *digest;
  std::string digest = source_digest(source);
  state.remember_digest(source, {info->size, info->modified, digest});
  return digest;
}

void copy_source(const Path& source, const Path& work_dir, const std::string& digest) {
  const auto copied = if_possible([&] { return hash_and_copy_pdf(source, work_dir / "source.pdf"); });
  if (!copied) fail("无法复制原始 PDF。");
  // The copy is hashed as it is written, so a source that changed after the first digest is caught
  // before the translator sees it.
  if (*copied != digest) fail("{}", kChanged);
}

/// The source must still be the one that was translated.
void check_source_unchanged(App& app, const std::string& paper_id, const std::string& digest) {
  // The binding is looked up afresh, so a paper that was attached to another file meanwhile is
  // noticed too, unless that file has the same bytes.
  const Path source = bound_source(app, paper_id).source;
  const auto again = if_possible([&] { return hash_and_copy_pdf(source); });
  // An unreadable source leaves `again` empty, which is unequal to any digest, so it is reported
  // as a change.
  if (again != digest) fail("{}", kChanged);
}

std::string translate(TranslatorRun run, const std::string& paper_id) {
  emit_translation_progress(run, "正在读取原始 PDF…");
  const PaperPdfSource source = bound_source(run.app, paper_id);
  check_cancel(run);
  const std::string digest = source_digest(source.source);
  check_cancel(run);
  // The cache is asked before the credentials are loaded, so a finished translation is returned
  // even when no model is configured.
  if (const auto cached = find_cached_translation(source.pdfs_dir, digest)) return cached->native();
  const TranslatorCredentials credentials = translator_credentials();
  const Path cache_dir = ensure_translation_cache_dir(source.pdfs_dir, true);
  // From here on each way out, exceptions included, removes the work folder with the source copy
  // and whatever was not moved out.
  const TranslationWorkDir work(cache_dir);
  copy_source(source.source, work.path(), digest);
  check_cancel(run);

  emit_translation_progress(run, "正在启动 PDF 翻译引擎，首次运行可能需要安装组件…");
  run.work_dir = work.path();
  run_translator(run, credentials);

  check_cancel(run);
  // A successful exit of the translator does not prove that a whole PDF was written, so the file
  // itself is checked.
  if (!is_usable_pdf(work.path() / "translated.pdf")) fail("翻译引擎未生成可用的中文 PDF。");
  // This must come before the move into the cache: a translation whose source has changed ends
  // with the work folder.
  check_source_unchanged(run.app, paper_id, digest);
  check_cancel(run);
  const Path final_path = cache_dir / (digest + ".pdf");
  promote_translated_pdf(work.path() / "translated.pdf", final_path);
  return final_path.native();
}

std::string library_translate_pdf(App& app, PdfTranslationState& state, const std::string& paper_id,
                                  const std::string& request_id) {
  validate_translation_request_id(request_id);
  const std::stop_token cancel = state.admit(request_id, paper_id);
  // The guard is made only after admit has succeeded. Made earlier, it would answer a refused
  // duplicate id by releasing the entry of the translation that is still running.
  const TranslationRequestGuard guard(state, request_id);
  return translate({app, state, request_id, cancel, {}}, paper_id);
}

std::optional<std::string> library_get_translated_pdf(App& app, PdfTranslationState& state,
                                                      const std::string& paper_id) {
  auto source = resolve_paper_source_pdf(app.state<library::LibraryState>(), paper_id);
  // An unbound paper is a normal answer here, while library_translate_pdf fails on it.
  if (std::holds_alternative<NotBound>(source)) return std::nullopt;
  const auto& [pdfs_dir, file] = std::get<PaperPdfSource>(source);
  const auto cached = find_cached_translation(pdfs_dir, remembered_source_digest(state, file));
  return cached ? std::optional(cached->native()) : std::nullopt;
}

void library_cancel_pdf_translation(PdfTranslationState& state, const std::string& request_id) {
  validate_translation_request_id(request_id);
  state.cancel(request_id);
}

void register_commands(CommandTable& table) {
  // The names in braces stand in the order of the function's parameters that follow the app and
  // the state.
  table.add("library_translate_pdf", library_translate_pdf, {"paperId", "requestId"});
  table.add("library_get_translated_pdf", library_get_translated_pdf, {"paperId"});
  table.add("library_cancel_pdf_translation", library_cancel_pdf_translation, {"requestId"}).synchronous();
}

/// Raises every cancel, then ends each translator that still runs, with all it started.
void cancel_every_translation(App& app) {
  // cancel_all has released its lock by the time the loop body runs, so the kills do not hold up
  // other users of the state.
  for (const auto& translator : app.state<PdfTranslationState>().cancel_all()) translator->kill_tree();
}

}  // namespace

const Feature feature{.manage = [](App& app) { app.manage<PdfTranslationState>(); },
                      .add_commands = register_commands,
                      .shut_down = cancel_every_translation};

}  // namespace orvanta::translation
