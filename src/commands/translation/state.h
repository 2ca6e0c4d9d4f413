// The translations that are running, by request id, with the signal that cancels each and the process id of its
// translator; and the cancels that arrived before their translation did.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "base/clock.h"
#include "base/path.h"
#include "platform/child.h"

namespace orvanta::translation {

/// How every cancelled translation ends.
inline constexpr std::string_view kCancelled = "PDF 翻译已取消";

struct RunningTranslation {
  std::string paper_id;
  /// Only while the translator runs, so that a process id the system has handed on is never killed.
  std::shared_ptr<Child> translator;
  std::stop_source cancel;
};

/// The digest of a file as it was when last read, so that opening a paper again does not read it all again.
struct DigestMemo {
  uint64_t size = 0;
  std::chrono::system_clock::time_point modified;
  std::string digest;
};

class PdfTranslationState {
 public:
  static constexpr size_t kPendingCancelLimit = 128;

  /// Admits a translation, or fails when it was cancelled already or its paper or id is taken.
  std::stop_token admit(const std::string& request_id, const std::string& paper_id);
  /// Removes the entry of a finished translation.
  void release(const std::string& request_id);
  /// Cancels the translation, or remembers the id for when it arrives.
  void cancel(const std::string& request_id);

  /// False, and nothing stored, when the entry is gone or cancelled.
  bool record_translator(const std::string& request_id, std::shared_ptr<Child> translator);
  void clear_translator(const std::string& request_id);

  /// Cancels every translation and hands over the translators that still run.
  std::vector<std::shared_ptr<Child>> cancel_all();

  std::optional<std::string> remembered_digest(const Path& file, uint64_t size,
                                               std::chrono::system_clock::time_point modified);
  void remember_digest(const Path& file, DigestMemo memo);

 private:
  std::mutex mutex_;
  std::deque<std::string> pending_cancels_;
  std::map<std::string, RunningTranslation, std::less<>> running_;
  std::map<Path, DigestMemo> digests_;
};

/// Removes the entry when the request ends in any way.
class TranslationRequestGuard {
 public:
  TranslationRequestGuard(PdfTranslationState& state, std::string request_id)
      : state_(state), request_id_(std::move(request_id)) {}
  TranslationRequestGuard(const TranslationRequestGuard&) = delete;
  TranslationRequestGuard& operator=(const TranslationRequestGuard&) = delete;
  ~TranslationRequestGuard() { state_.release(request_id_); }

 private:
  PdfTranslationState& state_;
  std::string request_id_;
};

/// 1 to 128 bytes.
void validate_translation_request_id(std::string_view request_id);

}  // namespace orvanta::translation
