/*
 * Keeps the shared record of running translations, early cancels and remembered digests, all
 * behind one mutex. A request passes through admit, record_translator, clear_translator and
 * release in that order, while cancel and cancel_all may come from other threads at any point
 * between.
 */
#include "commands/translation/state.h"

#include <algorithm>

#include "base/error.h"

namespace orvanta::translation {

std::stop_token PdfTranslationState::admit(const std::string& request_id, const std::string& paper_id) {
  const std::lock_guard hold(mutex_);
  if (const auto pending = std::ranges::find(pending_cancels_, request_id); pending != pending_cancels_.end()) {
    // An early cancel is used up by the request it was meant for; a later request with the same id
    // is judged anew.
    pending_cancels_.erase(pending);
    fail("PDF 翻译已取消");
  }
  const bool paper_busy =
      std::ranges::any_of(running_, [&](const auto& entry) { return entry.second.paper_id == paper_id; });
  if (running_.contains(request_id) || paper_busy) fail("这篇论文已有 PDF 翻译在进行。");
  // The token shares ownership of the stop state, so it stays valid after release has erased the
  // entry.
  return running_.emplace(request_id, RunningTranslation{.paper_id = paper_id}).first->second.cancel.get_token();
}

void PdfTranslationState::release(const std::string& request_id) {
  const std::lock_guard hold(mutex_);
  running_.erase(request_id);
}

void PdfTranslationState::cancel(const std::string& request_id) {
  const std::lock_guard hold(mutex_);
  if (const auto entry = running_.find(request_id); entry != running_.end()) {
    // Stop callbacks run on this thread while the mutex is held, so a callback must not call back
    // into this class.
    entry->second.cancel.request_stop();
    return;
  }
  if (std::ranges::find(pending_cancels_, request_id) != pending_cancels_.end()) return;
  // The list stays bounded: with 128 ids waiting, a new one pushes out the oldest, whose cancel is
  // then forgotten.
  if (pending_cancels_.size() >= kPendingCancelLimit) pending_cancels_.pop_front();
  pending_cancels_.push_back(request_id);
}

bool PdfTranslationState::record_translator(const std::string& request_id, std::shared_ptr<Child> translator) {
  const std::lock_guard hold(mutex_);
  const auto entry = running_.find(request_id);
  // Testing and storing under one lock leaves no gap: either cancel_all finds the translator in
  // the entry, or the caller gets false and must end it itself.
  if (entry == running_.end() || entry->second.cancel.stop_requested()) return false;
  entry->second.translator = std::move(translator);
  return true;
}

void PdfTranslationState::clear_translator(const std::string& request_id) {
  const std::lock_guard hold(mutex_);
  if (const auto entry = running_.find(request_id); entry != running_.end()) entry->second.translator.reset();
}

std::vector<std::shared_ptr<Child>> PdfTranslationState::cancel_all() {
  const std::lock_guard hold(mutex_);
  std::vector<std::shared_ptr<Child>> translators;
  for (auto& [id, entry] : running_) {
    entry.cancel.request_stop();
    // The pointer is moved out, so the entry no longer holds the translator; the entry itself
    // stays until release.
    if (entry.translator) translators.push_back(std::move(entry.translator));
  }
  return translators;
}

std::optional<std::string> PdfTranslationState::remembered_digest(const Path& file, uint64_t size,
                                                                  std::chrono::system_clock::time_point modified) {
  const std::lock_guard hold(mutex_);
  const auto memo = digests_.find(file);
  if (memo == digests_.end() || memo->second.size != size || memo->second.modified != modified) return std::nullopt;
  return memo->second.digest;
}

void PdfTranslationState::remember_digest(const Path& file, DigestMemo memo) {
  const std::lock_guard hold(mutex_);
  digests_[file] = std::move(memo);
}

void validate_translation_request_id(std::string_view request_id) {
  // The length is counted in bytes, not in characters.
  if (request_id.empty() || request_id.size() > 128) fail("PDF 翻译请求标识无效。");
}

}  // namespace orvanta::translation
