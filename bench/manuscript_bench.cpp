#include <malloc.h>

#include "base/text.h"
#include "commands/manuscript_checks/gates.h"
#include "platform/process.h"
#include "support/profile.h"
#include "support/report.h"

namespace orvanta::bench {
namespace {

using manuscript_checks::kMaxSourceBytes;

/// Repeats `piece`, with its "#" counting up, to fill `bytes`.
std::string filled(std::string_view piece, size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) text += replace_all(piece, "#", std::to_string(i));
  text.resize(bytes);
  return text;
}

}  // namespace

void run_benchmarks() {
  const TempDir folder;
  const auto time_gates = [&](std::string_view piece, size_t bytes) {
    test::put_file(folder.path() / "main.tex", filled(piece, bytes));
    return median_millis(7, [&] { manuscript_checks::run_integrity_gates(folder.path()); });
  };
  constexpr std::string_view kProse = R"(\section{Tides}\label{sec:#}
The height of the tide follows the moon, as Section~\ref{sec:#} shows and \citep[p.~3]{key#} confirms. % checked
With $h = a \cos(\omega t)$ the \emph{mean} level stays where it was, and the buoys agree to within a centimetre.

)";
  const double prose = time_gates(kProse, kMaxSourceBytes);
  const double chktex = median_millis(3, [&] { run_process({"chktex", {"-q", "main.tex"}, folder.path()}); });
  report({"integrity gates, 4 MiB manuscript", prose, "chktex", chktex, 1});

  // Left to adapt, the allocator recycles the buffers of small inputs and maps those of large ones afresh, so only the
  // large ones would pay for page faults. This has it recycle both.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  constexpr std::string_view kUnclosed = "\\cite{\\label[\\input{";
  report({"integrity gates, 4 MiB of unclosed braces", time_gates(kUnclosed, kMaxSourceBytes),
          "4 times 1 MiB, both in warm memory", 4 * time_gates(kUnclosed, kMaxSourceBytes / 4), 1.5});
}

}  // namespace orvanta::bench
