// The publication year in a date as reference managers write it: "2019///", "19th May 2019", "20190519".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvanta::library {

/// The first number whose leading four digits lie between 1800 and 2100.
std::optional<int32_t> year_from_date(std::string_view date);

}  // namespace orvanta::library
