/*
 * Answers a request for a PDF from the cache or by running an engine. The base64 text is decoded
 * and checked, the cache is asked under the request's key, and only on a miss are the engines
 * looked up. One render at a time then writes the document to a temporary folder and tries the
 * engines in turn until one succeeds. The result is stored under the request's key and under the
 * engine's own, and each answer, good or bad, leaves through the same helper that adds the markup
 * flag and the elapsed time.
 */
#include "commands/office/render.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/office/engines.h"

namespace orvanta::office {
namespace {

// Stands in for a missing or blank preferred engine, and is part of the cache key like an engine
// id.
constexpr std::string_view kAuto = "auto";

/// One render's request, decoded.
struct RenderRequest {
  std::string docx;
  bool include_markup;
  bool update_fields;
  std::string preferred_engine;
  Clock::time_point started;
  /// Of the request as it came, preferred engine included.
  std::string key = key_for(preferred_engine);

  // The initializer of `key` calls this while the request is still being built, so the document,
  // the flags and the preferred engine must stay declared before `key`.
  std::string key_for(std::string_view engine) const {
    return office_render_cache_key(docx, include_markup, update_fields, engine);
  }
};

std::string decode_document(std::string_view docx_base64) {
  std::string docx = attempt("DOCX base64 解码失败: ", [&] { return base64_decode(trim(docx_base64)); });
  if (docx.empty()) fail("DOCX 数据为空");
  // The limit applies to the decoded bytes, not to the base64 text, which is about a third longer.
  if (docx.size() > kMaxDocxBytes) fail("DOCX 文件超过 80 MB 校样上限");
  return docx;
}

OfficeRenderResult answer(const RenderRequest& request, OfficeRenderResult result) {
  result.include_markup = request.include_markup;
  // The time counts from before the decoding, so it includes any wait for another render.
  result.elapsed_ms = elapsed_since(request.started).count();
  return result;
}

OfficeRenderResult success(const RenderRequest& request, const OfficeRenderCacheEntry& entry, bool cached,
                           std::vector<std::string> attempts) {
  // `byte_length` is the size of the PDF itself, not of its base64 text.
  return answer(request, {.ok = true,
                          .engine = entry.engine,
                          .engine_label = entry.engine_label,
                          .pdf_base64 = base64_encode(entry.pdf),
                          .byte_length = entry.pdf.size(),
                          .cached = cached,
                          .attempts = std::move(attempts)});
}

OfficeRenderResult failure(const RenderRequest& request, std::vector<std::string> attempts, std::string error) {
  return answer(request, {.attempts = std::move(attempts), .error = std::move(error)});
}

/// The available engines in detection order, with the preferred one, named in any letter case, moved to the front.
std::vector<OfficeEngineInfo> engines_to_try(std::string_view preferred) {
  std::vector<OfficeEngineInfo> engines = probe_office_engines(false).engines;
  // Unavailable engines go first, so naming one as preferred has no effect on the order.
  std::erase_if(engines, [](const OfficeEngineInfo& engine) { return !engine.available; });
  if (preferred == kAuto) return engines;
  const auto found = std::ranges::find_if(
      engines, [&](const OfficeEngineInfo& engine) { return equals_ignore_ascii_case(engine.id, preferred); });
  // Moves one engine and keeps the order of the rest: with A, B, C and C preferred, the result is
  // C, A, B.
  if (found != engines.end()) std::rotate(engines.begin(), found, found + 1);
  return engines;
}

/// The PDF of one engine; fails with the engine's own message.
std::string run_engine(OfficeEngineState& state, const OfficeEngineInfo& engine, const Path& work_folder) {
  if (engine.id != "libreoffice") fail("当前平台不支持引擎 {}", engine.id);
  if (!engine.path) fail("缺少 LibreOffice 可执行路径");
  // The token comes from the shared state, so a stop at exit reaches a run that has already begun.
  return run_libreoffice_export(*engine.path, work_folder, state.closing.get_token(), state.engine_run_limit);
}

/// So that a request naming the engine that served it, or one that lands on it, also finds it.
void store_under_both_keys(RenderCache& cache, const OfficeRenderCacheEntry& entry, const std::string& engine_key) {
  cache.store(entry);
  // The keys are equal when the request named the engine by its exact id; one entry is then
  // enough.
  if (engine_key == entry.key) return;
  OfficeRenderCacheEntry copy = entry;
  copy.key = engine_key;
  cache.store(std::move(copy));
}

OfficeRenderResult render_in_work_folder(OfficeEngineState& state, const RenderRequest& request,
                                         const std::vector<OfficeEngineInfo>& engines) {
  // Removed with all that the engines left in it, however the render ends.
  std::optional<TempDir> work_folder;
  attempt("创建临时目录失败: ", [&] { work_folder.emplace("nerith-office-pdf-"); });
  attempt("写入临时 DOCX 失败: ", [&] { write_bytes(work_folder->path() / "input.docx", request.docx); });
  std::vector<std::string> attempts;
  for (const OfficeEngineInfo& engine : engines) {
    // A request for "LibreOffice" misses under its own key, because the key takes the text as
    // given, but can still hit here under "libreoffice".
    const std::string engine_key = request.key_for(engine.id);
    if (const auto hit = state.render_cache.find(engine_key)) return success(request, *hit, true, attempts);
    try {
      // The entry is built only if the engine returns a PDF; a failure throws first, so nothing of
      // it reaches the cache.
      const OfficeRenderCacheEntry entry{request.key, engine.id, engine.label,
                                         run_engine(state, engine, work_folder->path())};
      store_under_both_keys(state.render_cache, entry, engine_key);
      return success(request, entry, false, attempts);
    } catch (const Cancelled&) {
      // A cancelled run is passed on and not noted as an attempt, so no further engine is started
      // while the application closes.
      throw;
    } catch (const Error& reason) {
      attempts.push_back(fmt::format("{}: {}", engine.label, reason.what()));
    }
  }
  // The message is joined before the next line moves the attempts away.
  std::string error = attempts.empty() ? "本机 PDF 校样转换失败" : join(attempts, "；");
  return failure(request, std::move(attempts), std::move(error));
}

}  // namespace

OfficeRenderResult office_render_docx_pdf(OfficeEngineState& state, const std::string& docx_base64,
                                          std::optional<bool> include_markup,
                                          std::optional<std::string> preferred_engine,
                                          std::optional<bool> update_fields) {
  const Clock::time_point started = Clock::now();
  // Decoding comes first because the key is a digest of the decoded document; a bad document
  // therefore throws before the cache or an engine is touched.
  const RenderRequest request{.docx = decode_document(docx_base64),
                              .include_markup = include_markup.value_or(false),
                              .update_fields = update_fields.value_or(false),
                              .preferred_engine = non_blank(preferred_engine).value_or(std::string(kAuto)),
                              .started = started};
  // This look-up needs no render lock, so a finished document is answered even while another one
  // is rendering.
  if (const auto hit = state.render_cache.find(request.key)) return success(request, *hit, true, {});

  const std::vector<OfficeEngineInfo> engines = engines_to_try(request.preferred_engine);
  if (engines.empty()) {
    // A missing engine is an answer with `ok` false, not an exception.
    return failure(request, {"未检测到可用的本机 Word / WPS / LibreOffice"},
                   "未检测到本机 Microsoft Word、WPS 或 LibreOffice");
  }
  const std::lock_guard one_render(state.render_lock);
  // A render of the same document may have finished while this one waited for the lock.
  if (const auto hit = state.render_cache.find(request.key)) return success(request, *hit, true, {});
  return render_in_work_folder(state, request, engines);
}

}  // namespace orvanta::office
