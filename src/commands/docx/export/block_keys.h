// How the in-place save tells blocks apart: the editor document flattened to one block per stored paragraph or
// table, and the key by which an original block and an editor block are taken for the same one.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace orvanta::docx {

/// List items and quote paragraphs lifted out, tagged with `_patchListKind` or `_patchBlockquote`; other blocks
/// as they are. The blocks move out of `doc`: its pictures are megabytes.
std::vector<Json> flatten_editor_blocks(Json doc);

/// "p" or "tbl", a tab, then the block's text without white space; pictures and equations count by their content
/// and a page break or rule by a marker. Only the kind and a tab for a block with nothing in it.
std::string editor_block_key(const Json& block);

/// The key of each block, slices of them at once: a long document has thousands of blocks, and the keys hash its
/// pictures whole.
std::vector<std::string> editor_block_keys(const std::vector<Json>& blocks);

/// Whether the key says anything beyond the block's kind.
bool is_matchable_key(const std::string& key);

/// Pairs of (original index, editor index), both rising: the longest common run of equal keys while the table
/// stays within 250000 cells, else a forward scan that looks each original key up among the editor positions.
std::vector<std::pair<size_t, size_t>> align_blocks(const std::vector<std::string>& originals,
                                                    const std::vector<std::string>& edited);

}  // namespace orvanta::docx
