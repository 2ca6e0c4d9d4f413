/*
 * Turns editor blocks into comparable text keys and pairs the keys of two documents. The editor
 * tree is first flattened by moving blocks out of lists and quotes, then each block is reduced to
 * its kind, its text and hashes of its pictures and equations. Alignment works on the keys alone:
 * an exact table for moderate sizes, a greedy scan beyond. Both methods pass over keys without
 * content, so blank paragraphs are not paired with each other.
 */
#include <fmt/format.h>

#include "commands/docx/export/block_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>

#include "base/concurrently.h"
#include "base/text.h"
#include "commands/docx/ooxml/paragraph_text.h"

namespace orvanta::docx {
namespace {

// Compared with the product of the two block counts: 500 by 500 still uses the table, 500 by 501
// does not. At 8 bytes a cell the table stays near 2 MB.
constexpr size_t kMaxTableCells = 250000;

/// A 64-bit hash of a picture's whole data, 32 bytes a step in four independent lanes: the alignment keys every
/// picture of both documents by it, tens of megabytes in a long document, and a byte-wise hash is the slower part.
uint64_t picture_hash(std::string_view data) {
  // Both multipliers are odd, so multiplying modulo 2^64 loses no bits.
  constexpr uint64_t kOdd = 0x9E3779B185EBCA87, kMix = 0xC2B2AE3D27D4EB4F;
  const auto word_at = [&](size_t at) {
    uint64_t word;
    // `memcpy` reads eight bytes at an address of any alignment. The word has the machine's byte
    // order, so the hash suits comparison within one run, not storage.
    std::memcpy(&word, data.data() + at, 8);
    return word;
  };
  const auto step = [](uint64_t lane, uint64_t word) { return std::rotl(lane + word * kMix, 31) * kOdd; };
  // Four variables rather than an array, so that the lanes stay in registers.
  uint64_t a = kOdd, b = kMix, c = ~kOdd, d = ~kMix;
  size_t at = 0;
  // `at` never passes the size, so the subtraction cannot wrap. With 70 bytes the loop runs twice
  // and leaves 6 for the tail.
  for (; data.size() - at >= 32; at += 32) {
    a = step(a, word_at(at));
    b = step(b, word_at(at + 8));
    c = step(c, word_at(at + 16));
    d = step(d, word_at(at + 24));
  }
  // The length seeds the hash, and the lanes are folded in one after another. Below 32 bytes they
  // still hold their start values, and the byte loop does the work.
  uint64_t hash = data.size();
  for (const uint64_t lane : {a, b, c, d}) hash = std::rotl(hash ^ lane * kMix, 27) * kOdd;
  for (; at < data.size(); ++at) hash = (hash ^ static_cast<unsigned char>(data[at])) * kOdd;
  hash ^= hash >> 33;
  hash *= kMix;
  return hash ^ hash >> 29;
}

void node_key_text(const Json& node, std::string& out) {
  const std::string& type = node["type"].text();
  if (type == "text") {
    out += node["text"].text();
  } else if (type == "image") {
    // A picture without data still leaves a marker, so its block stays matchable.
    out += fmt::format("<<IMG:{:x}>>", picture_hash(node["attrs"]["src"].text()));
  } else if (type == "mathInline" || type == "inlineMath" || type == "mathBlock" || type == "blockMath") {
    out += fmt::format("<<MATH:{:x}:{}>>", std::hash<std::string>{}(node["attrs"]["rawOmml"].text()),
                       node["attrs"]["latex"].text());
  } else if (type == "pageBreak") {
    out += "<<PAGEBREAK>>";
  } else if (type == "horizontalRule") {
    out += "<<HR>>";
  }
  for (const Json& child : node["content"].items()) {
    node_key_text(child, out);
    // The bars keep cell borders in the key: cells "ab" and "c" give "ab||c||", while "a" and "bc"
    // give "a||bc||". They also make a table of empty cells matchable.
    if (type == "tableRow" || type == "tableCell" || type == "tableHeader") out += "|";
  }
}

std::vector<std::pair<size_t, size_t>> longest_common(const std::vector<std::string>& a,
                                                      const std::vector<std::string>& b) {
  const size_t n = a.size(), m = b.size();
  const auto matches = [&](size_t i, size_t k) { return is_matchable_key(a[i]) && a[i] == b[k]; };
  // Cell (i, k) holds the largest number of pairs between the keys from i on and those from k on.
  // The extra row and column stay zero as the border that the backward fill reads.
  std::vector<uint64_t> table((n + 1) * (m + 1), 0);
  const auto at = [&](size_t i, size_t k) -> uint64_t& { return table[i * (m + 1) + k]; };
  for (size_t i = n; i-- > 0;) {
    for (size_t k = m; k-- > 0;) at(i, k) = matches(i, k) ? at(i + 1, k + 1) + 1 : std::max(at(i + 1, k), at(i, k + 1));
  }
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0, k = 0; i < n && k < m;) {
    if (matches(i, k)) {
      pairs.emplace_back(i++, k++);
    } else if (at(i + 1, k) < at(i, k + 1)) {
      // On a tie the original is skipped. Originals X, Y against edited Y, X tie at 1, so X is
      // passed over and Y pairs as (1, 0).
      ++k;
    } else {
      ++i;
    }
  }
  return pairs;
}

std::vector<std::pair<size_t, size_t>> forward_scan(const std::vector<std::string>& a,
                                                    const std::vector<std::string>& b) {
  std::map<std::string_view, std::vector<size_t>> positions;
  // Positions are added in rising order, which the `lower_bound` below relies on. The map's views
  // point into `b`.
  for (size_t k = 0; k < b.size(); ++k) positions[b[k]].push_back(k);
  std::vector<std::pair<size_t, size_t>> pairs;
  size_t next = 0;
  for (size_t i = 0; i < a.size() && next < b.size(); ++i) {
    if (!is_matchable_key(a[i])) continue;
    const auto found = positions.find(a[i]);
    if (found == positions.end()) continue;
    const auto hit = std::ranges::lower_bound(found->second, next);
    if (hit == found->second.end()) continue;
    pairs.emplace_back(i, *hit);
    // Continuing behind the hit keeps the editor indices rising, but a far hit closes off what
    // lies before it: X, Y, Z against Y, Z, X yields the single pair (0, 2).
    next = *hit + 1;
  }
  return pairs;
}

}  // namespace

namespace {

/// The items of the node's `content`, moved out; none when it has no such array.
Json::Array take_content(Json& node) {
  if (!node["content"].is_array()) return {};
  return std::move(node.slot("content").mutable_items());
}

}  // namespace

std::vector<Json> flatten_editor_blocks(Json doc) {
  std::vector<Json> blocks;
  for (Json& block : take_content(doc)) {
    const std::string type = block["type"].text();
    if (type == "bulletList" || type == "orderedList") {
      for (Json& item : take_content(block)) {
        for (Json& child : take_content(item)) {
          // Only paragraphs are tagged. A list nested in an item moves out as one block and is not
          // flattened further.
          if (child["type"].text() == "paragraph") child.set("_patchListKind", type);
          blocks.push_back(std::move(child));
        }
      }
    } else if (type == "blockquote") {
      for (Json& child : take_content(block)) {
        if (child["type"].text() == "paragraph") child.set("_patchBlockquote", true);
        blocks.push_back(std::move(child));
      }
    } else {
      blocks.push_back(std::move(block));
    }
  }
  return blocks;
}

std::string editor_block_key(const Json& block) {
  std::string text;
  node_key_text(block, text);
  // Headings share "p" with paragraphs, so a change between the two keeps the key. With white
  // space gone from the text, a tab at the end means that the block is empty.
  return std::string(block["type"].text() == "table" ? "tbl" : "p") + "\t" + remove_whitespace(text);
}

std::vector<std::string> editor_block_keys(const std::vector<Json>& blocks) {
  constexpr size_t kSlice = 256;
  std::vector<std::string> keys(blocks.size());
  const auto fill = [&](size_t start) {
    // Each slice writes its own elements of a vector that already has its full size, so the slices
    // need no lock. For 600 blocks they start at 0, 256 and 512, and the last covers 88.
    for (size_t i = start; i < std::min(blocks.size(), start + kSlice); ++i) keys[i] = editor_block_key(blocks[i]);
    return true;
  };
  if (blocks.size() <= kSlice) {
    fill(0);
    return keys;
  }
  std::vector<size_t> starts;
  for (size_t start = 0; start < blocks.size(); start += kSlice) starts.push_back(start);
  map_concurrently(starts, fill);
  return keys;
}

bool is_matchable_key(const std::string& key) { return !key.ends_with('\t'); }

std::vector<std::pair<size_t, size_t>> align_blocks(const std::vector<std::string>& originals,
                                                    const std::vector<std::string>& edited) {
  if (originals.empty() || edited.empty()) return {};
  if (originals.size() * edited.size() <= kMaxTableCells) return longest_common(originals, edited);
  return forward_scan(originals, edited);
}

}  // namespace orvanta::docx
