/*
 * Estimates a model's context window and output limit from its name alone. The name is reduced to
 * its lookup key and split into parts; the first part that reads as a size decides, and the output
 * limit is then derived from that window. Without such a part the family table is searched from
 * the top, and a name that matches no row gets a fixed default.
 */
#include "commands/model_limits/estimate.h"

#include <re2/re2.h>

#include <map>

#include "base/text.h"

namespace orvanta::model_limits {
namespace {

// Patterns match anywhere in the lower-cased key unless they carry an anchor, so a narrow row must
// stand above the broad one that also fits: below "deepseek", the row for version 4 would never be
// reached.
struct Family {
  LazyRE2 name;
  ModelLimits limits;
};

/// The first row whose pattern occurs in the name decides.
const Family kFamilies[] = {
    {{"deepseek(-v|_v|-|)4"}, {1'000'000, 65'536}},
    {{"deepseek"}, {128'000, 32'768}},
    {{"gemini"}, {1'000'000, 65'536}},
    {{"gpt-5[.-]4"}, {1'000'000, 128'000}},
    {{"gpt-5"}, {400'000, 65'536}},
    {{"gpt-4[.-]1"}, {1'000'000, 32'768}},
    {{"^o[134]($|[-_.])"}, {200'000, 65'536}},
    {{"gpt-4o|gpt-4-turbo"}, {128'000, 16'384}},
    {{"claude-5|claude.*(4[.-]6|opus-5|sonnet-5)|(4[.-]6|opus-5|sonnet-5).*claude"}, {1'000'000, 65'536}},
    {{"claude"}, {200'000, 32'768}},
    {{"kimi-k[23]"}, {256'000, 32'768}},
    {{"kimi|moonshot"}, {128'000, 16'384}},
    {{R"(qwen(-long|-turbo|3\.5-plus|3-coder-plus|3-next))"}, {1'000'000, 32'768}},
    {{"qwen(3|-3|-plus|-max)"}, {256'000, 32'768}},
    {{"qwen|qwq"}, {128'000, 16'384}},
    {{R"(glm-(5|4\.[567]))"}, {200'000, 32'768}},
    {{"glm"}, {128'000, 16'384}},
    {{"minimax.*m1|m1.*minimax"}, {1'000'000, 32'768}},
    {{"minimax"}, {204'800, 32'768}},
    {{"grok-4.*fast|fast.*grok-4"}, {2'000'000, 32'768}},
    {{"grok-4"}, {256'000, 32'768}},
    {{"grok"}, {131'072, 16'384}},
    {{"llama-?4"}, {1'000'000, 32'768}},
    {{"llama"}, {128'000, 16'384}},
    {{"doubao.*(seed|1[.-]5|2)|(seed|1[.-]5|2).*doubao"}, {256'000, 32'768}},
};

constexpr ModelLimits kUnknownFamily = {128'000, 16'384};

/// Sizes in "k" that do not mean so many thousands.
const std::map<uint64_t, uint64_t> kCustomaryWindows = {
    {8, 8'192}, {16, 16'384}, {32, 32'768}, {64, 65'536}, {1'024, 1'000'000}};

// Small windows give a quarter, but at least 4,096: 32,768 gives 8,192, while 8,192 gives 4,096
// and not 2,048.
uint64_t output_for_window(uint64_t window) {
  if (window >= 1'000'000) return 65'536;
  if (window >= 200'000) return 32'768;
  if (window >= 64'000) return 16'384;
  return std::max<uint64_t>(window / 4, 4'096);
}

// Takes 8k to 4096k and 1m to 10m: "128k" is 128,000 and "32k" is 32,768. "7b" has another ending
// and "4k" is too small, so both give nothing.
std::optional<uint64_t> window_of_size_token(std::string_view token) {
  if (token.empty() || !is_ascii_digit(token.front())) return std::nullopt;
  const uint64_t count = parse_number<uint64_t>(token.substr(0, token.size() - 1)).value_or(0);
  if (token.back() == 'm' && count >= 1 && count <= 10) return count * 1'000'000;
  if (token.back() != 'k' || count < 8 || count > 4'096) return std::nullopt;
  return kCustomaryWindows.contains(count) ? kCustomaryWindows.at(count) : count * 1'000;
}

}  // namespace

std::string model_lookup_key(std::string_view model) { return ascii_lower(split(trim(model), "/").back()); }

ModelLimits infer_model_limits(std::string_view model) {
  const std::string name = model_lookup_key(model);
  // "moonshot-v1-128k" yields 128,000 and 16,384 here, before its family is looked at.
  for (const std::string_view token : split_at_any(trim(name), " -:@_")) {
    if (const auto window = window_of_size_token(token)) return {*window, output_for_window(*window)};
  }
  for (const Family& family : kFamilies) {
    if (RE2::PartialMatch(name, *family.name)) return family.limits;
  }
  return kUnknownFamily;
}

}  // namespace orvanta::model_limits
