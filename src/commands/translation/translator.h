// The outside translator: its command line, the credentials it reads from its standard input and nowhere else, and
// the one-line records through which it reports.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "base/record.h"

#include "commands/translation/state.h"
#include "shell/app.h"

namespace orvanta::translation {

struct TranslatorCredentials {
  std::string base_url;
  std::string api_key;
  std::string model;
};
ORVANTA_RECORD(TranslatorCredentials, snake_case, base_url, api_key, model)

/// From the language-model settings, with their messages for what is missing.
TranslatorCredentials translator_credentials();

/// `uvx` in ~/.local/bin when it is a file there, else the one on PATH.
Path locate_uvx();

struct TranslatorRun {
  App& app;
  PdfTranslationState& state;
  std::string request_id;
  std::stop_token cancel;
  Path work_dir;
};

void emit_translation_progress(const TranslatorRun& run, std::string_view message);

/// Returns when the translator reported success and ended well; throws the message for any other outcome.
void run_translator(const TranslatorRun& run, const TranslatorCredentials& credentials);

/// The reader of the translator's records, apart from its pipe.
class RecordReader {
 public:
  explicit RecordReader(std::function<void(const std::string&)> emit) : emit_(std::move(emit)) {}

  void feed(std::string_view bytes);
  bool ready() const { return ready_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  void process(std::string_view line);
  void progress(std::string_view record);

  std::function<void(const std::string&)> emit_;
  std::string line_;
  bool ready_ = false;
  std::optional<std::string> error_;
  std::string last_progress_;
};

}  // namespace orvanta::translation
