/*
 * Builds the list of office engines and remembers it in one guarded slot. A probe answers from the
 * slot when it can; otherwise it searches the file system, stores the new list and returns it. The
 * search fills in a path for LibreOffice alone, and both availability and the preferred engine
 * follow from that path.
 */
#include "commands/office/engines.h"

#include <algorithm>

#include "base/files.h"
#include "base/guarded.h"
#include "platform/child.h"

namespace orvanta::office {
namespace {

/// Where Debian puts LibreOffice; its makers' own packages install it in a folder of /opt.
constexpr std::string_view kPackagedLibreOffice = "/usr/lib/libreoffice/program/soffice";
constexpr std::string_view kOptFolder = "/opt";
constexpr std::string_view kOptPrefix = "libreoffice";

// Built on the first call and shared by all threads, so it is reached only through the guard's
// copy or lock.
Guarded<std::optional<OfficeEngineDetection>>& detection_slot() {
  static Guarded<std::optional<OfficeEngineDetection>> slot;
  return slot;
}

// Availability is not passed in: an engine is available exactly when it has a path. The three
// feature flags share the one value `automated`, whether or not the engine is present.
OfficeEngineInfo engine(std::string id, std::string label, bool automated, std::optional<Path> path) {
  return {.id = std::move(id),
          .label = std::move(label),
          .available = path.has_value(),
          .path = path ? std::optional(path->native()) : std::nullopt,
          .supports_markup_toggle = automated,
          .supports_layout_metadata = automated,
          .supports_field_update = automated};
}

/// The installations under /opt, the newest name first.
std::vector<Path> opt_installations() {
  std::vector<Path> found;
  // A folder that cannot be listed counts as empty, so a machine without /opt still gets an
  // answer.
  for (const DirEntry& entry : if_possible([] { return list_dir(kOptFolder); }).value_or(std::vector<DirEntry>{})) {
    if (entry.name.starts_with(kOptPrefix)) found.push_back(Path(kOptFolder) / entry.name / "program" / "soffice");
  }
  std::ranges::reverse(found);
  return found;
}

std::optional<Path> find_libreoffice() {
  // A program on PATH wins over the fixed places, so the user's own choice of installation is
  // respected.
  if (auto on_path = find_program({"soffice", "libreoffice"})) return on_path;
  std::vector<Path> candidates{Path(kPackagedLibreOffice)};
  std::ranges::move(opt_installations(), std::back_inserter(candidates));
  for (const Path& candidate : candidates) {
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

OfficeEngineDetection detect_office_engines() {
  OfficeEngineDetection detection{.engines = {
                                      engine("word", "Microsoft Word", true, std::nullopt),
                                      engine("wps", "WPS Office", true, std::nullopt),
                                      engine("libreoffice", "LibreOffice", false, find_libreoffice()),
                                  }};
  // The list order is the order of preference. With no engine available, `preferred` stays empty
  // and `has_pdf_engine` is false.
  const auto first = std::ranges::find(detection.engines, true, &OfficeEngineInfo::available);
  if (first != detection.engines.end()) detection.preferred = first->id;
  detection.has_pdf_engine = detection.preferred.has_value();
  return detection;
}

OfficeEngineDetection probe_office_engines(bool force_refresh) {
  if (!force_refresh) {
    if (auto kept = detection_slot().copy()) return std::move(*kept);
  }
  // The search runs without the lock. Two callers may therefore both search, and the later store
  // stays.
  OfficeEngineDetection detection = detect_office_engines();
  *detection_slot().lock() = detection;
  return detection;
}

OfficeEngineDetection office_detect_engines(std::optional<bool> force_refresh) {
  return probe_office_engines(force_refresh.value_or(false));
}

}  // namespace orvanta::office
