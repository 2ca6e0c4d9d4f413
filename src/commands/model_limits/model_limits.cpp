/*
 * Remembers the limits that each gateway's listing stated and answers lookups from them, with the
 * estimate by name as fallback. Learning fills a whole new table first and then puts it into the
 * shared cache under the lock. Readers take a shared pointer to a table that no longer changes, so
 * they can use it after the lock is released. Storing, reading and forgetting all go through the
 * same normalised address, without which they would miss each other's entries.
 */
#include "commands/model_limits/model_limits.h"

#include <memory>
#include <span>

#include "base/guarded.h"
#include "base/text.h"

namespace orvanta::model_limits {
namespace {

constexpr size_t kMaxListedModels = 500;
constexpr size_t kMaxShownModels = 200;
constexpr uint64_t kMinOutput = 1'024;

/// Where gateways put the two numbers, most trusted first.
constexpr std::string_view kContextPlaces[] = {
    "context_length",     "top_provider/context_length", "limit/context", "limits/context",    "context_window",
    "max_context_length", "max_context_tokens",          "max_model_len", "input_token_limit", "inputTokenLimit",
    "max_input_tokens",   "architecture/context_length"};
constexpr std::string_view kOutputPlaces[] = {"top_provider/max_completion_tokens",
                                              "max_completion_tokens",
                                              "max_output_tokens",
                                              "limit/output",
                                              "limits/output",
                                              "output_token_limit",
                                              "outputTokenLimit"};

struct LearnedModelLimits {
  /// Each model under its lower-cased id, and under its short key unless an earlier model has that.
  std::map<std::string, ModelLimits> limits_by_key;
  // Keeps the gateway's own spelling of the ids, as this map is handed out and not just searched.
  ContextLimits context_by_id;
  Clock::time_point learned_at = Clock::now();
};

Guarded<std::map<std::string, std::shared_ptr<const LearnedModelLimits>>> cache;

std::string normalize_base_url_key(std::string_view base_url) { return ascii_lower(trim_end(trim(base_url), "/")); }

std::shared_ptr<const LearnedModelLimits> learned_for(std::string_view base_url) {
  const auto gateways = cache.lock();
  const auto found = gateways->find(normalize_base_url_key(base_url));
  // The pointer is copied while the lock is held, so the table survives being replaced or
  // forgotten meanwhile.
  return found == gateways->end() ? nullptr : found->second;
}

// Accepts a number written as text too, such as "8192".
std::optional<uint64_t> read_limit_number(const Json& value) {
  return value.is_string() ? parse_number<uint64_t>(trim(value.text())) : value.as_uint();
}

// A number out of range does not end the search: with context_length 0 and max_model_len 32768 the
// result is 32768. A place such as "limit/context" is read one level down, as context inside
// limit.
std::optional<uint64_t> first_number_within(const Json& model, std::span<const std::string_view> places, uint64_t least,
                                            uint64_t most) {
  for (const std::string_view place : places) {
    const auto nested = split_once(place, "/");
    const auto number = read_limit_number(nested ? model[nested->first][nested->second] : model[place]);
    if (number && *number >= least && *number <= most) return number;
  }
  return std::nullopt;
}

void learn_model(LearnedModelLimits& learned, const Json& model) {
  const std::string id = trimmed(model[model.contains("id") ? "id" : "name"].text());
  const auto window = first_number_within(model, kContextPlaces, 4'096, 10'000'000);
  // Without a usable window the model is not learned at all, and lookups for it fall back to the
  // estimate.
  if (id.empty() || !window) return;
  const auto listed_output = first_number_within(model, kOutputPlaces, kMinOutput, 1'000'000);
  const uint64_t output = listed_output ? *listed_output : infer_model_limits(id).max_output;
  // Output may take at most half the window: 32,768 listed for a window of 8,192 becomes 4,096.
  // The smallest window accepted is 4,096, whose half is above kMinOutput, so the bounds of the
  // clamp stay in order.
  const ModelLimits limits{*window, std::clamp(output, kMinOutput, *window / 2)};
  // Assigned, while the short key is only added if free. A model listed as plain "foo" therefore
  // wins the key "foo" over "vendor/foo", whichever comes first.
  learned.limits_by_key[ascii_lower(id)] = limits;
  learned.limits_by_key.emplace(model_lookup_key(id), limits);
  learned.context_by_id[id] = *window;
}

}  // namespace

void learn_model_limits_from_listing(std::string_view base_url, const Json& listing) {
  const std::string key = normalize_base_url_key(base_url);
  if (key.empty()) return;
  const auto learned = std::make_shared<LearnedModelLimits>();
  const Json::Array& models = listing[listing["data"].is_array() ? "data" : "models"].items();
  for (size_t i = 0; i < std::min(models.size(), kMaxListedModels); ++i) learn_model(*learned, models[i]);
  // Replaces the old table even when no model could be learned, and so restarts the age as well.
  cache.lock()->insert_or_assign(key, learned);
}

void forget_learned_model_limits(std::string_view base_url) { cache.lock()->erase(normalize_base_url_key(base_url)); }

std::optional<Duration> learned_limits_age(std::string_view base_url) {
  const auto learned = learned_for(base_url);
  return learned ? std::optional(elapsed_since(learned->learned_at)) : std::nullopt;
}

ModelLimits lookup_model_limits(std::string_view base_url, std::string_view model) {
  if (const auto learned = learned_for(base_url)) {
    // The full id goes first, since the short key may belong to another vendor's model of the same
    // name.
    for (const std::string& key : {ascii_lower(trim(model)), model_lookup_key(model)}) {
      if (learned->limits_by_key.contains(key)) return learned->limits_by_key.at(key);
    }
  }
  return infer_model_limits(model);
}

ContextLimits model_context_limits_for(std::string_view base_url, const std::vector<std::string>& models) {
  ContextLimits limits;
  if (const auto learned = learned_for(base_url)) {
    const ContextLimits& listed = learned->context_by_id;
    // The map is ordered by id, so a longer list is cut after its first 200 ids in that order, not
    // the gateway's.
    limits.insert(listed.begin(), std::next(listed.begin(), std::min(listed.size(), kMaxShownModels)));
  }
  // Added after the cut and without a limit, so a model asked for is present even if the gateway
  // did not list it.
  for (const std::string& model : models) {
    if (!is_blank(model)) limits[trimmed(model)] = lookup_model_limits(base_url, model).context_window;
  }
  return limits;
}

}  // namespace orvanta::model_limits
