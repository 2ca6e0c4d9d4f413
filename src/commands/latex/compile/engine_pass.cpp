/*
 * Runs one engine process and reports what it left behind. The log and PDF are stamped before the
 * process starts and compared afterwards, so that leftovers of an earlier run are not taken for
 * its work. While it runs, its lines pass through a CompileOutputStream. The text checks at the
 * end look in the finished outcome for the two failures that XeLaTeX can get round.
 */
#include "commands/latex/compile/engine_pass.h"

#include <unistd.h>

#include "base/files.h"
#include "commands/latex/compile/output_stream.h"
#include "commands/latex/state.h"
#include "commands/latex/toolchain.h"

namespace orvanta::latex {
namespace {

constexpr size_t kMaxLineBytes = 16 * 1024;

// Reads at most `limit` bytes from the end: a 10 MiB file with a limit of 8 MiB is read from
// offset 2 MiB, a shorter one from 0.
std::string read_tail(const Path& path, size_t limit) {
  const Descriptor file = open_regular_file(path);
  const uint64_t size = file_info(path).size;
  std::string tail(std::min<uint64_t>(size, limit), '\0');
  const ssize_t length = pread(file.get(), tail.data(), tail.size(), static_cast<off_t>(size - tail.size()));
  // Has to come before the resize, where -1 would turn into an enormous size.
  if (length < 0) throw OsError();
  tail.resize(length);
  return tail;
}

/// pdfTeX quotes typeset text in its font's encoding. Decoding line by line keeps one such line from garbling the file
/// names on all the others.
std::string decode_log(std::string_view bytes) {
  // UTF-16, known by its byte order mark, has to be decoded in one piece, since a split at newline
  // bytes would cut its two-byte units apart.
  if (is_valid_utf8(bytes) || starts_with_any(bytes, {"\xFF\xFE", "\xFE\xFF"})) return decode_tool_output(bytes);
  std::string text;
  for (std::string_view line : split_lines(bytes)) text.append(decode_tool_output(line)).push_back('\n');
  return text;
}

// A log that cannot be read counts as an empty one, so the outcome of the run still reaches the
// caller.
std::string read_fresh_log(const OutputFile& log) {
  if (!log.is_fresh()) return "";
  return decode_log(if_possible([&] { return read_tail(log.path(), kMaxRunTextBytes); }).value_or(""));
}

/// Every run that ships a page also prints "{.../pdftex.map}", which is no complaint.
bool is_font_map_error(std::string_view line) {
  if (contains(line, "fflush() failed")) return true;
  if (!contains(line, "pdftex.map") || contains(line, "pdftex.map}")) return false;
  return line.starts_with('!') || contains_any(ascii_lower(line), {"error", "cannot open"});
}

/// "Class thuthesis Error: XeLaTeX or LuaLaTeX is required to compile this document.", "! Fatal Package fontspec
/// Error: The fontspec package requires either XeTeX or LuaTeX.", or unicode-math's "Use XeLaTeX or LuaLaTeX instead."
bool is_xetex_demand(std::string_view line) {
  line = trim(line);
  const bool complains = line.starts_with('!') || line.starts_with('*') || contains(line, "Error");
  return complains && contains_any(line, {"XeTeX", "XeLaTeX"}) && contains_any(line, {"require", "Use XeLaTeX"});
}

}  // namespace

// Relies on `path_` being declared before `before_`, because stamp() reads the path.
OutputFile::OutputFile(const Path& main_file, const char* extension)
    : path_(with_extension(main_file, extension)), before_(stamp()) {}

// A file that did not exist before is fresh once it does, since an empty stamp differs from any
// other. One that is gone now is not.
bool OutputFile::is_fresh() const {
  const Stamp now = stamp();
  return now && now != before_;
}

OutputFile::Stamp OutputFile::stamp() const {
  const auto info = try_file_info(path_);
  if (!info || info->kind != FileKind::file) return std::nullopt;
  return std::pair(info->modified, info->size);
}

EnginePassOutcome run_engine_pass(App& app, const CommandLine& engine, const Path& main_file,
                                  const std::stop_token& stop) {
  const std::chrono::seconds limit = app.state<LaTeXCompilationState>().limits.engine_pass;
  // Both stamps must be taken before run_process, or the engine's own files would look old.
  const OutputFile log(main_file, "log");
  const OutputFile pdf(main_file, "pdf");
  CompileOutputStream stream(app);
  const RunOptions options{.timeout = limit,
                           .stop = stop,
                           .on_line = std::bind_front(&CompileOutputStream::add, &stream),
                           .decode_line = decode_tool_output,
                           .max_line_bytes = kMaxLineBytes,
                           .max_output_bytes = 0};
  const ProcessResult run = attempt(fmt::format("Failed to start compiler '{}': ", engine.program),
                                    [&] { return run_process(engine, options); });
  // Comes before the checks below, so that the last lines reach the page even when the run was
  // stopped, and ahead of the timeout notice.
  std::string output = stream.finish();
  if (run.stopped) fail("Process was terminated");
  if (run.timed_out) {
    const std::string notice =
        fmt::format("[Velmora Zelmar] Compilation timed out after {} seconds and was terminated.", limit.count());
    emit_compile_output(app, {.line = notice, .is_error = true});
    fail("LaTeX compilation timed out after {} seconds", limit.count());
  }
  return {std::move(output), read_fresh_log(log), run.status.code, pdf.is_fresh()};
}

bool mentions_pdftex_map_failure(const EnginePassOutcome& outcome) {
  return std::ranges::any_of(split_lines(outcome.output), is_font_map_error) ||
         std::ranges::any_of(split_lines(outcome.log), is_font_map_error);
}

bool demands_xetex(const EnginePassOutcome& outcome) {
  return std::ranges::any_of(split_lines(outcome.log), is_xetex_demand) ||
         std::ranges::any_of(split_lines(outcome.output), is_xetex_demand);
}

}  // namespace orvanta::latex
