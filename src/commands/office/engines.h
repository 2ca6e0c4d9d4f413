// Finds the office suites that can open a Word document or lay it out as a PDF. Word and WPS are driven only through
// their Windows automation, so here they are always listed and never available; LibreOffice is found on PATH first,
// then where its packages install it. The last detection is kept for the whole process.
#pragma once

#include "base/record.h"

namespace orvanta::office {

struct OfficeEngineInfo {
  std::string id;
  std::string label;
  bool available = false;
  std::optional<std::string> path;
  bool supports_markup_toggle = false;
  bool supports_layout_metadata = false;
  bool supports_field_update = false;
};
ORVANTA_RECORD(OfficeEngineInfo, snake_case, id, label, available, path, supports_markup_toggle,
               supports_layout_metadata, supports_field_update)

struct OfficeEngineDetection {
  /// Word, WPS and LibreOffice, in this order, available or not.
  std::vector<OfficeEngineInfo> engines;
  std::optional<std::string> preferred;
  bool has_pdf_engine = false;
};
ORVANTA_RECORD(OfficeEngineDetection, snake_case, engines, preferred, has_pdf_engine)

/// Looks at the file system only; starts no program.
OfficeEngineDetection detect_office_engines();

/// The kept detection, unless `force_refresh` or there is none yet; a new one replaces it.
OfficeEngineDetection probe_office_engines(bool force_refresh);

OfficeEngineDetection office_detect_engines(std::optional<bool> force_refresh);

}  // namespace orvanta::office
