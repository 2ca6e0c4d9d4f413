// What one export shares between its writers: the read-only context (profile, fonts, time stamp, page) and the
// state in which the writers collect the relationships they add, with the counters that keep new ids clear of the
// ones a package already uses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"

namespace orvanta::docx {

struct ExportContext {
  Json profile;
  std::string east_asia_body;
  std::string east_asia_heading;
  std::string ascii_body;
  std::string ascii_heading;
  /// YYYY-MM-DDTHH:MM:SSZ, taken once per export.
  std::string timestamp;
  double page_width_mm = 210;
  double left_mm = 25.4;
  double right_mm = 25.4;
  /// The text width less a margin, at least 2.5 inches.
  double max_image_inches = 2.5;
};

struct ExportRelationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

struct MediaFile {
  /// The package path, such as word/media/image3.png.
  std::string path;
  std::string bytes;
};

struct ExportState {
  std::vector<MediaFile> media;
  /// Content type by file extension, one entry per extension used.
  std::map<std::string, std::string> media_types;
  std::vector<ExportRelationship> relationships;
  /// The number of the last relationship id handed out; the next is one above.
  uint64_t relationship_counter = 10;
  uint64_t image_counter = 0;
  /// The last `w:id` of a tracked change; the next is one above.
  uint64_t revision_counter = 0;
  /// Set in a new package, whose numbering part this export writes: lists then carry numbering, and each ordered
  /// list after the first gets its own instance that starts again at one.
  bool writes_numbering = false;
  /// The ordered lists' numbering instances, from 3 up.
  uint64_t ordered_lists = 0;
};

/// The context of an export under the caller's profile (any value; only an object changes the built-in one).
ExportContext make_export_context(const Json& caller_profile);

}  // namespace orvanta::docx
