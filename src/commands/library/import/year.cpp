#include "commands/library/import/year.h"

#include "base/text.h"

namespace orvanta::library {

std::optional<int32_t> year_from_date(std::string_view date) {
  for (size_t i = 0; i < date.size(); ++i) {
    if (i > 0 && is_ascii_digit(date[i - 1])) continue;
    const auto year = parse_number<int32_t>(date.substr(i, 4));
    if (year >= 1800 && year <= 2100) return year;
  }
  return std::nullopt;
}

}  // namespace orvanta::library
