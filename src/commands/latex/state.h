// What the LaTeX commands share while the application runs: the lock that keeps compiles, version saves and project
// copies apart, the means to stop whoever holds it, and what earlier compiles found out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <stop_token>
#include <string>

#include "base/clock.h"
#include "base/deployment.h"
#include "base/guarded.h"
#include "base/path.h"

namespace orvanta::latex {

/// Has one permit, and is only ever tried: a second build is refused, not queued.
class PaperBuildLock {
 public:
  class [[nodiscard]] Permit {
   public:
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    ~Permit() { lock_.release(); }

    /// Covers the whole build, so a stop also counts between two programs.
    const std::stop_token stop;

   private:
    friend PaperBuildLock;
    Permit(PaperBuildLock& lock, std::stop_token token) : stop(std::move(token)), lock_(lock) {}

    PaperBuildLock& lock_;
  };

  /// Fails with `refusal` while the permit is out.
  Permit acquire(std::string_view refusal);
  /// Asks the holder to stop, and waits at most `patience` for it to give the permit back.
  void stop_holder(Duration patience);
  /// The same, and every later holder is stopped from the start.
  void close(Duration patience);

 private:
  void release();

  std::mutex mutex_;
  std::condition_variable released_;
  std::optional<std::stop_source> holder_;
  bool closed_ = false;
};

struct TimeLimits {
  std::chrono::seconds engine_pass = 120s;
  std::chrono::seconds bibliography = 60s;
  std::chrono::seconds synctex = 15s;
  std::chrono::seconds tlmgr = 120s;
  std::chrono::seconds installer = 600s;
  std::chrono::seconds tectonic_download = 300s;
};

/// The SHA-256 that a download must have before it is run.
struct ExpectedDigests {
  std::string tectonic_archive{deployment::kTectonicArchiveSha256};
  std::string tinytex_installer{deployment::kTinyTexInstallerSha256};
};

struct LaTeXCompilationState {
  PaperBuildLock paper_build_lock;
  /// Only programs that were found, so that one installed later is seen by the next compile.
  Guarded<std::map<std::string, Path>> engine_paths;
  /// Set for good once pdfLaTeX has failed on its font map.
  std::atomic<bool> pdflatex_fallback = false;
  /// Ends installers, and downloads of engines and templates, when the application exits.
  std::stop_source closing;

  /// These two do not change once commands run.
  TimeLimits limits;
  ExpectedDigests digests;
};

/// Returns when the compile's programs are gone and the next compile can start.
void latex_stop_compilation(LaTeXCompilationState& state);

/// The step at exit; it also ends installers.
void kill_running_compile_tree(LaTeXCompilationState& state);

}  // namespace orvanta::latex
