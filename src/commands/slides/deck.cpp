/*
 * Finds a deck's folder and decides which slides it has and in what order. The folder path is
 * guarded first; the slide listing then reads the hidden entries of deck.json, tries the slide
 * folders in turn and takes the first that still has a visible slide. Hidden entries and listed
 * files are reduced to the same lower-case "folder/name" key, which is what lets them match.
 * Reading is lenient, so missing folders or settings count as empty, whereas resolving the deck
 * folder throws.
 */
#include "commands/slides/deck.h"

#include <algorithm>
#include <filesystem>
#include <variant>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/deck_dir.h"
#include "commands/fs/path_guard.h"

namespace orvanta::slides {
namespace {

// The extensions must be given in lower case and without the dot. A name whose only dot comes
// first, such as ".svg", has no extension.
bool has_extension(std::string_view name, std::initializer_list<std::string_view> extensions) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string extension = ascii_lower(name.substr(dot + 1));
  return std::ranges::find(extensions, extension) != extensions.end();
}

using NaturalToken = std::variant<uint64_t, std::string>;

// Cuts the name into alternating runs of digits and other characters: "P10.svg" gives "p", 10,
// ".svg" and "P2.svg" gives "p", 2, ".svg", so P2 sorts before P10.
std::vector<NaturalToken> natural_key(std::string_view name) {
  std::vector<NaturalToken> key;
  for (size_t at = 0; at < name.size();) {
    const bool digits = is_ascii_digit(name[at]);
    size_t end = at;
    while (end < name.size() && is_ascii_digit(name[end]) == digits) ++end;
    const std::string_view run = name.substr(at, end - at);
    if (digits) {
      uint64_t value = 0;
      bool overflow = false;
      for (const char c : run) {
        // The test asks beforehand whether value * 10 plus the digit would pass the 64-bit
        // maximum. A run that is too long gets the value 0 and so sorts like a zero.
        if (value > (UINT64_MAX - (c - '0')) / 10) overflow = true;
        value = value * 10 + (c - '0');
      }
      key.emplace_back(overflow ? 0 : value);
    } else {
      key.emplace_back(ascii_lower(run));
    }
    at = end;
  }
  return key;
}

bool is_picture(const Path& folder, const DirEntry& entry) {
  return has_extension(entry.name, {"png", "jpg", "jpeg", "webp", "gif", "svg", "bmp"}) && is_file(folder / entry.name);
}

std::vector<DirEntry> entries_or_none(const Path& folder) {
  std::vector<DirEntry> entries;
  if_possible([&] { entries = list_dir(folder); });
  return entries;
}

}  // namespace

ResolvedDeckDir resolve_deck_dir(const Path& workspace, std::string_view deck_dir) {
  const Path root = fs::resolve_path_within_root(workspace, workspace);
  const std::string relative = fs::normalize_deck_dir(deck_dir, fs::DeckDirEcho::as_passed);
  const Path joined = relative == "." ? root : root / relative;
  // The guard runs before the folder is made, so that a link cannot make one appear outside the workspace.
  fs::resolve_path_within_root(joined, root);
  if (!path_exists(joined)) {
    try {
      create_dirs(joined);
    } catch (const std::exception& reason) {
      fail("无法创建演示目录 {}: {}", relative, reason.what());
    }
  }
  // Resolved once more because the folder exists by now, which gives the caller the path as it
  // stands on disk.
  return {fs::resolve_path_within_root(joined, root), relative};
}

std::string deck_prefix(const ResolvedDeckDir& deck) { return deck.relative == "." ? "" : deck.relative + "/"; }

// One marker file is enough; the deck's slides play no part in the decision.
bool is_roundtrip_deck(const Path& deck) {
  for (const char* marker :
       {"analysis/roundtrip_manifest.json", "roundtrip_manifest.json", "sources/source.pptx", "source.pptx"}) {
    if (is_file(deck / marker)) return true;
  }
  return false;
}

// Brings an entry to the form list_slide_folder looks up: "./Slides\P01.svg" becomes
// "slides/p01.svg". Entries that are no strings or are empty are ignored.
void add_hidden_slide(HiddenSlides& hidden, const Json& entry) {
  if (!entry.is_string()) return;
  std::string key = replace_all(trim(entry.text()), "\\", "/");
  while (key.starts_with("./")) key.erase(0, 2);
  if (!key.empty()) hidden.insert(ascii_lower(key));
}

HiddenSlides read_hidden_slides(const Path& deck) {
  HiddenSlides hidden;
  std::optional<Json> settings;
  // A deck.json that is missing, unreadable or no JSON object hides nothing.
  if_possible([&] { settings = Json::try_parse(read_text(deck / "deck.json")); });
  if (!settings || !settings->is_object()) return hidden;
  if (const Json* entries = settings->find("hiddenSlides"); entries && entries->is_array()) {
    for (const Json& entry : entries->items()) add_hidden_slide(hidden, entry);
  }
  return hidden;
}

bool natural_less(std::string_view a, std::string_view b) {
  // A number sorts before a text, which is the variant's own order; texts compare byte by byte.
  return natural_key(a) < natural_key(b);
}

std::vector<Path> list_slide_folder(const Path& deck, std::string_view folder, const HiddenSlides& hidden) {
  const Path dir = deck / folder;
  std::vector<std::string> names;
  for (const DirEntry& entry : entries_or_none(dir)) {
    const std::string_view name = entry.name;
    // A leading underscore keeps an SVG out of the deck without an entry in deck.json.
    if (name.starts_with('_') || !has_extension(name, {"svg"}) || !is_file(dir / name)) continue;
    if (hidden.contains(ascii_lower(fmt::format("{}/{}", folder, name)))) continue;
    names.push_back(entry.name);
  }
  // "P1.svg" and "P01.svg" have equal keys; the stable sort leaves them in the order the folder
  // listing gave.
  std::ranges::stable_sort(names, natural_less);
  std::vector<Path> slides;
  for (const std::string& name : names) slides.push_back(dir / name);
  return slides;
}

DeckSlides list_deck_slides(const Path& deck) {
  const HiddenSlides hidden = read_hidden_slides(deck);
  if (is_roundtrip_deck(deck)) {
    // A roundtrip deck prefers this folder over svg_output. If it has no visible slide, the usual
    // order below applies. A folder whose slides are all hidden counts as empty, so the search
    // moves on to the next one.
    if (auto slides = list_slide_folder(deck, "authoring-svg-flat", hidden); !slides.empty()) {
      return {"authoring-svg-flat", std::move(slides)};
    }
  }
  for (const std::string_view folder : kSlideFolders) {
    if (auto slides = list_slide_folder(deck, folder, hidden); !slides.empty()) return {std::string(folder), slides};
  }
  return {"svg_output", {}};
}

// Deck-wide lines are dropped whatever the labels. The " (" after the label makes the match exact:
// label "P10" does not claim a line that begins with "P100 (".
bool keep_previous_issue(const std::set<std::string>& labels, std::string_view line) {
  if (line.starts_with("DECK: ")) return false;
  return std::ranges::none_of(labels, [&](const std::string& label) { return line.starts_with(label + " ("); });
}

void sync_deck_image_folders(const Path& deck) {
  const Path assets = deck / "assets";
  const Path images = deck / "images";
  // The union of both folders' picture names, so that a picture present in both is handled once.
  std::set<std::string> names;
  for (const Path& folder : {assets, images}) {
    for (const DirEntry& entry : entries_or_none(folder)) {
      if (is_valid_utf8(entry.name) && is_picture(folder, entry)) names.insert(entry.name);
    }
  }
  const auto copy = [](const Path& from, const Path& to) {
    // Wrapped picture by picture, so that one failed copy does not keep the others from being
    // tried.
    if_possible([&] {
      create_dirs(to.parent_path());
      copy_regular_file(from, to);
      // The copy keeps the source's time, so that the next run finds the two equal and copies nothing.
      std::filesystem::last_write_time(to, std::filesystem::last_write_time(from));
    });
  };
  for (const std::string& name : names) {
    const auto a = try_file_info(assets / name);
    const auto b = try_file_info(images / name);
    const bool a_file = a && a->kind == FileKind::file;
    const bool b_file = b && b->kind == FileKind::file;
    if (a_file && !b_file) {
      copy(assets / name, images / name);
    } else if (b_file && !a_file) {
      copy(images / name, assets / name);
    } else if (a_file && b_file) {
      // The newer file wins. With equal times but different sizes the copy in images/ wins; with
      // equal times and sizes nothing is copied.
      if (a->modified > b->modified)
        copy(assets / name, images / name);
      else if (b->modified > a->modified || a->size != b->size)
        copy(images / name, assets / name);
    }
  }
}

}  // namespace orvanta::slides
