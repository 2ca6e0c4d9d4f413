// A WordprocessingML paragraph's content as editor inline nodes: text with its marks, hard breaks, pictures as data
// URIs and equations carried as their OMML source. What the editor cannot hold is dropped here without a word; the
// inspection that the import returns beside the document says what a document carried.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/zip.h"
#include "commands/docx/import/styles.h"

namespace orvanta::docx {

/// The package's media entries, each read and encoded once: those the document was counted to use at once, in
/// slices on threads of their own, any other when a picture first refers to it. The last of the counted uses takes
/// the text itself, so a picture is not held twice.
class MediaCatalogue {
 public:
  MediaCatalogue(const ZipReader& archive, std::map<std::string, size_t, std::less<>> expected_uses);

  /// The data URI of the entry, nothing when there is none or it cannot be read.
  std::optional<std::string> take_data_uri(const std::string& name) const;

 private:
  struct Entry {
    std::optional<std::string> uri;
    size_t uses_left = 0;
    bool unreadable = false;
  };

  static void read_entry(const ZipReader& archive, const std::string& name, Entry& entry);
  void read_counted_entries();

  const ZipReader& archive_;
  mutable std::map<std::string, Entry, std::less<>> entries_;
};

std::string media_mime_type(std::string_view entry_name);
/// The package path of a picture relationship's target, under "word/".
std::string media_path_for_target(std::string_view target);
/// The "embed" of every `blip` in the subtree, in document order.
std::vector<std::string> collect_image_embeds(const XmlElement& element);
/// How often the element's pictures refer to each media entry.
std::map<std::string, size_t, std::less<>> count_media_uses(const XmlElement& element,
                                                            const RelationshipMap& relationships);

struct InlineContext {
  const RelationshipMap& relationships;
  const MediaCatalogue& media;
  /// Counts tracked-change wrappers across the whole document.
  uint64_t& revisions;
};

Json::Array convert_paragraph_content(const XmlElement& paragraph, const InlineContext& context);
/// `extra` holds at most one mark, put after the run's own.
void convert_run(const XmlElement& run, const InlineContext& context, const Json::Array& extra, Json::Array& out);

}  // namespace orvanta::docx
