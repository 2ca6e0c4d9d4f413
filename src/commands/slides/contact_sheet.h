// One picture of the whole deck: every rendered page as an equal thumbnail in slide order, framed orange when the
// slide has blocking findings and grey otherwise.
#pragma once

#include <string>
#include <vector>

#include "commands/svg/raster.h"

namespace orvanta::slides {

struct ContactSheetItem {
  /// Already at thumbnail size; a larger page is stretched into the cell.
  const svg::Canvas* page = nullptr;
  bool has_blocking = false;
};

/// PNG bytes.
std::string compose_contact_sheet(const std::vector<ContactSheetItem>& items);

}  // namespace orvanta::slides
