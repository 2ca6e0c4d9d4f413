/*
 * Builds fontconfig configurations holding the installed fonts and a fixed alias table, and
 * switches the calling thread's Pango font map to one of them for a scope. A FontSet owns one
 * configuration, either the shared one or a private one with extra files. Construction and
 * destruction of UseFonts both fetch the current thread's map, so an instance must end on the
 * thread that made it, and nested ones in reverse order.
 */
#include "commands/svg/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

namespace orvanta::svg {
namespace {

// Metric-compatible faces first; the Chinese faces map to the CJK family of the same style.
constexpr const char* kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Helvetica</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="same"><family>Microsoft YaHei</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>微软雅黑</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>SimHei</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>黑体</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>SimSun</family><prefer><family>Noto Serif CJK SC</family></prefer></alias>
  <alias binding="same"><family>宋体</family><prefer><family>Noto Serif CJK SC</family></prefer></alias>
</fontconfig>
)";

// Loads afresh on each call and hands ownership to the caller, so adding files to one result
// leaves the shared set untouched.
FcConfig* installed_config() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcFalse);
  return config;
}

// Null when Pango's default map is not a fontconfig one; UseFonts then changes nothing.
PangoFcFontMap* thread_font_map() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  return PANGO_IS_FC_FONT_MAP(map) ? PANGO_FC_FONT_MAP(map) : nullptr;
}

}  // namespace

std::shared_ptr<const FontSet> FontSet::installed() {
  static const std::shared_ptr<const FontSet> fonts = std::make_shared<const FontSet>(installed_config());
  return fonts;
}

std::shared_ptr<const FontSet> FontSet::with_files(const std::vector<Path>& files) {
  FcConfig* config = installed_config();
  for (const Path& file : files) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
  return std::make_shared<const FontSet>(config);
}

FontSet::~FontSet() { FcConfigDestroy(config_); }

UseFonts::UseFonts(const FontSet& fonts) : previous_(nullptr) {
  PangoFcFontMap* map = thread_font_map();
  if (!map) return;
  previous_ = pango_fc_font_map_get_config(map);
  // The getter only lends the configuration, and the map drops its own reference when another is
  // set, so this one keeps it alive for the destructor.
  if (previous_) FcConfigReference(previous_);
  pango_fc_font_map_set_config(map, fonts.config());
}

UseFonts::~UseFonts() {
  if (PangoFcFontMap* map = thread_font_map()) pango_fc_font_map_set_config(map, previous_);
  if (previous_) FcConfigDestroy(previous_);
}

}  // namespace orvanta::svg
