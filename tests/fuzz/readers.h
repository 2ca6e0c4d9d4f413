// The readers of text that comes from outside, each with a few sound samples to start from.
#pragma once

#include "base/json.h"

namespace orvanta::fuzz {

struct Reader {
  std::string_view name;
  /// Returns the texts that it made of the input. It may refuse the input with an `Error`, and fail in no other way.
  Json (*read)(std::string_view input);
  std::vector<std::string> samples;
};

std::vector<Reader> all_readers();

}  // namespace orvanta::fuzz
