// The character set of a reference export read from disk. Exports come in UTF-8, in UTF-16 from EndNote, in GBK from
// Chinese databases and in Windows-1252 from older Western tools, mostly without saying which.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::library {

/// A byte-order mark decides first, then UTF-16 without one, then strict UTF-8; otherwise the more plausible of
/// GB18030 and Windows-1252, so that no byte of a Latin-1 file is joined to the brace after it.
std::string decode_export(std::string_view bytes);

}  // namespace orvanta::library
