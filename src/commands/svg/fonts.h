// The fonts that text is drawn with. One process-wide set holds the installed fonts with our aliases for the faces
// slides and figures name most (Arial, Times New Roman, Microsoft YaHei, SimSun, SimHei), so that a named face never
// falls back to a wider one; a deck may add its own files to a private copy.
#pragma once

#include <memory>
#include <vector>

#include "base/path.h"

using FcConfig = struct _FcConfig;

namespace orvanta::svg {

class FontSet {
 public:
  /// The installed fonts and our aliases, built on first use.
  static std::shared_ptr<const FontSet> installed();
  /// The installed fonts plus these files; a file that cannot be read is skipped.
  static std::shared_ptr<const FontSet> with_files(const std::vector<Path>& files);

  explicit FontSet(FcConfig* config) : config_(config) {}
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  ~FontSet();

  FcConfig* config() const { return config_; }

 private:
  FcConfig* config_;
};

/// Draws text on this thread with `fonts` until the scope ends, then restores what was there.
class UseFonts {
 public:
  explicit UseFonts(const FontSet& fonts);
  UseFonts(const UseFonts&) = delete;
  UseFonts& operator=(const UseFonts&) = delete;
  ~UseFonts();

 private:
  FcConfig* previous_;
};

}  // namespace orvanta::svg
