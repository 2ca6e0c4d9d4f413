/*
 * Starts the outside translator through uvx, feeds it the credentials and turns its output into
 * progress messages or one final error. run_translator records the child in the shared state so
 * that it can be killed at exit, then drive serves both pipes, the child's exit and the cancel
 * signal in a single poll loop. Output goes to a RecordReader, which cuts it into lines and acts
 * only on those it knows. When the loop is over, judge decides between success and a message from
 * what the reader and the exit status say.
 */
#include "commands/translation/translator.h"

#include <poll.h>
#include <unistd.h>

#include "base/deployment.h"
#include "base/environment.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/llm/config.h"
#include "commands/llm/transport.h"
#include "shell/resources.h"

namespace orvanta::translation {
namespace {

constexpr std::string_view kGenericFailure = "PDF 翻译失败，请检查网络和当前配置的模型，或换一份 PDF 重试。";
/// What servers on this machine accept in place of a key they do not check.
constexpr std::string_view kLoopbackKey = "local";
constexpr size_t kMaxRecordBytes = 128;

// The whole line must equal a key here; the message shown is the text from this table, never text
// from the translator.
constexpr std::pair<std::string_view, std::string_view> kFixedRecords[] = {
    {"orvanta:error-auth", "翻译服务拒绝了 API Key，请检查云端 API 设置。"},
    {"orvanta:error-service", "无法调用配置的翻译模型，请检查模型名称、API 地址及额度。"},
    {"orvanta:error-scanned", "这份 PDF 可能是扫描件。请先另存为含可选文字的 PDF，再绑定该文件并翻译。"},
    {"orvanta:error-setup", "无法加载 PDF 翻译组件，请检查网络后重试。"},
};

constexpr std::pair<std::string_view, std::string_view> kStageLabels[] = {
    {"terms", "正在识别术语"},
    {"translate", "正在翻译正文"},
    {"render", "正在排版并生成中文 PDF"},
    {"layout", "正在分析 PDF 版式"},
};

/// 0 to 255 with an optional "+"; above 100 counts as 100.
std::optional<int> parse_percent(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // At most three digits reach std::stoi, so it cannot overflow: "+150" gives 100, while "300" and
  // "1000" give nothing.
  if (text.empty() || text.size() > 3 || !std::ranges::all_of(text, is_ascii_digit)) return std::nullopt;
  const int value = std::stoi(std::string(text));
  if (value > 255) return std::nullopt;
  return std::min(value, 100);
}

CommandLine translator_command(const Path& work_dir) {
  const std::string work = work_dir.native();
  return {.program = locate_uvx(),
          .args = {"--quiet", "--no-config", "--python", "3.12", "--from", deployment::translator_package(), "python",
                   "-I", "-X", "utf8", "-c", std::string(resource("translation/translator.py"))},
          .cwd = work_dir,
          .env = {{"TMPDIR", work}, {"TMP", work}, {"TEMP", work}}};
}

std::shared_ptr<Child> spawn_translator(const Path& work_dir) {
  try {
    return std::make_shared<Child>(translator_command(work_dir),
                                   Streams{Stream::pipe(), Stream::pipe(), Stream::discard()});
  } catch (const OsError& cause) {
    if (cause.is_not_found()) fail("找不到 uvx。请安装 uv 后重启应用，再重试 PDF 翻译。");
    fail("无法启动 PDF 翻译引擎。");
  }
}

void write_some(Descriptor& pipe, std::string_view& input) {
  const ssize_t written = ::write(pipe.get(), input.data(), input.size());
  if (written > 0) input.remove_prefix(written);
  // Closing after the last byte gives the translator its end of input. A lasting error, such as a
  // reader that has gone, closes the pipe as well; the records and the exit status then decide the
  // outcome.
  if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) pipe.close();
}

/// False when the pipe could not be read.
bool read_records(Descriptor& pipe, RecordReader& reader) {
  char block[1024];
  try {
    const std::string_view piece = pipe.read_some(block);
    // An empty piece is the end of the output; closing the pipe lets the loop in drive finish.
    if (piece.empty()) pipe.close();
    reader.feed(piece);
    return true;
  } catch (const OsError&) {
    pipe.close();
    return false;
  }
}

struct Outcome {
  bool cancelled = false;
  bool read_failed = false;
  std::optional<ExitStatus> status;
};

/// Writes the credentials, reads the records and waits for the end, until all three are done or the run is cancelled.
Outcome drive(Child& child, std::string input, RecordReader& reader, const std::stop_token& cancel) {
  const Waker cancelled;
  // If the stop was requested already, the callback runs at once, here. It is declared after the
  // waker it uses and is therefore destroyed before it.
  const std::stop_callback on_cancel(cancel, [&] { cancelled.wake(); });
  // A translator that is slow to read its input must not block the loop, which also has to drain
  // the output and notice a cancel.
  child.in.set_non_blocking();
  std::string_view unwritten = input;
  Outcome outcome;
  // Both conditions are needed: records may still lie in the pipe after the exit, and the output
  // may be closed while the process runs on.
  while (child.out || !outcome.status) {
    if ((outcome.cancelled = cancel.stop_requested())) return outcome;
    // poll skips negative descriptors, so a closed pipe or an exit already collected does not wake
    // the loop again.
    pollfd ready[] = {{child.in ? child.in.get() : -1, POLLOUT},
                      {child.out ? child.out.get() : -1, POLLIN},
                      {outcome.status ? -1 : child.exit_descriptor(), POLLIN},
                      {cancelled.get(), POLLIN}};
    // A failed poll, for instance one interrupted by a signal, is simply tried again.
    if (poll(ready, std::size(ready), -1) <= 0) continue;
    if (ready[0].revents) write_some(child.in, unwritten);
    if (ready[1].revents && !read_records(child.out, reader)) outcome.read_failed = true;
    if (ready[2].revents) outcome.status = child.try_wait();
  }
  return outcome;
}

void judge(const Outcome& outcome, const RecordReader& reader) {
  if (outcome.read_failed) fail("{}", kGenericFailure);
  // The order sets which message wins: an error the translator named itself goes before the guess
  // that it never started, and a bad exit status alone gives only the general message.
  if (reader.error()) fail("{}", *reader.error());
  if (!reader.ready()) fail("PDF 翻译引擎安装或启动失败，请检查网络及 uv 安装。");
  if (!outcome.status || !outcome.status->success()) fail("{}", kGenericFailure);
}

}  // namespace

void RecordReader::feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (byte != '\n') {
      // The buffer may grow to 129 bytes, one above the limit, and that extra byte marks the line
      // as too long. A line of 128 bytes is processed; one of 500 stops growing at 129 and is
      // dropped at its newline.
      if (line_.size() <= kMaxRecordBytes) line_ += byte;
      continue;
    }
    if (line_.size() <= kMaxRecordBytes) process(line_);
    // Until a newline comes, the piece stays in `line_` for the next call, so records may be split
    // anywhere between reads. A last line without a newline is not processed.
    line_.clear();
  }
}

void RecordReader::process(std::string_view line) {
  // Trimming also takes off the "\r" of a Windows line end, which would otherwise spoil the exact
  // comparisons below.
  line = trim_end(line, " \t\n\f\r");
  if (!is_valid_utf8(line)) return;
  if (line == "orvanta:ready") {
    ready_ = true;
    emit_("正在加载版式模型和中文字体，首次运行可能需要下载…");
  } else if (const auto message = look_up(kFixedRecords, line)) {
    error_ = std::string(*message);
  } else if (const auto record = strip_prefix(line, "orvanta:progress:")) {
    progress(*record);
  }
}

void RecordReader::progress(std::string_view record) {
  const size_t colon = record.find(':');
  if (colon == record.npos) return;
  const auto label = look_up(kStageLabels, record.substr(0, colon));
  const auto percent = parse_percent(record.substr(colon + 1));
  // An unknown stage or a malformed number drops the record without failing the run;
  // "translate:42" becomes that stage's label followed by " 42%".
  if (!label || !percent) return;
  std::string message = fmt::format("{} {}%", *label, *percent);
  // Only a repeat of the latest message is held back, so a stage that starts over is shown again.
  if (message == last_progress_) return;
  last_progress_ = message;
  emit_(message);
}

void emit_translation_progress(const TranslatorRun& run, std::string_view message) {
  run.app.emit("library-pdf-translation-progress", Json::record({{"requestId", run.request_id}, {"message", message}}));
}

TranslatorCredentials translator_credentials() {
  const auto config = if_possible(llm::load_llm_config);
  if (!config) fail("无法读取模型配置，请检查云端 API 设置。");
  const auto base_url = if_possible([&] { return llm::validate_llm_base_url(config->base_url); });
  if (!base_url) fail("当前模型的 API 地址无效，请检查云端 API 设置。");
  std::string key = trimmed(config->api_key);
  if (key.empty()) {
    // A missing key is accepted only for an address on this machine; for others it fails here,
    // before any process is started.
    if (!llm::is_loopback_url(*base_url)) fail("尚未配置 API Key，请先打开云端 API 设置。");
    key = kLoopbackKey;
  }
  std::string model = trimmed(config->fast_model);
  if (model.empty()) fail("尚未配置快速模型，请检查云端 API 设置。");
  return {*base_url, std::move(key), std::move(model)};
}

Path locate_uvx() {
  if (const auto home = environment_variable("HOME")) {
    const Path own = Path(*home) / ".local" / "bin" / "uvx";
    if (is_file(own)) return own;
  }
  return "uvx";
}

void run_translator(const TranslatorRun& run, const TranslatorCredentials& credentials) {
  if (run.cancel.stop_requested()) fail("{}", kCancelled);
  const std::shared_ptr<Child> child = spawn_translator(run.work_dir);
  // A cancel can arrive between the check above and this call. The state then refuses the child,
  // and as nothing else knows of it, it has to be killed here.
  if (!run.state.record_translator(run.request_id, child)) {
    child->kill_tree();
    fail("{}", kCancelled);
  }
  RecordReader reader([&](const std::string& message) { emit_translation_progress(run, message); });
  const Outcome outcome = drive(*child, Json(credentials).dump(), reader, run.cancel);
  if (outcome.cancelled) child->kill_tree();
  // The entry gives up the child before any outcome is thrown, so cancel_all does not hand out a
  // translator that has already ended.
  run.state.clear_translator(run.request_id);
  if (outcome.cancelled) fail("{}", kCancelled);
  judge(outcome, reader);
}

}  // namespace orvanta::translation
