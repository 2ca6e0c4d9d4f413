/*
 * Fetches BibTeX text in two JSON-RPC calls to a loopback address: a search whose items yield
 * citation keys, then an export of those keys. A search that fails gives a warning about the
 * fallback; the other early exits return an empty result without one.
 */
#include "commands/library/import/better_bibtex.h"

#include "base/deployment.h"
#include "base/record.h"
#include "base/text.h"
#include "platform/http.h"

namespace orvanta::library {
namespace {

constexpr size_t kMaxCitekeys = 200;
constexpr std::string_view kFallback = "已自动回退至 zotero.sqlite 只读快照";

// Each call has its own three seconds, so a full fetch can take about six.
HttpResponse call(const Url& endpoint, int id, std::string_view method, Json params) {
  const Json request =
      Json::object({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  return HttpClient().send({.method = "POST",
                            .url = endpoint.text,
                            .headers = {{"Content-Type", "application/json"}},
                            .body = request.dump(),
                            .total_timeout = 3s});
}

/// Null when the answer is unusable.
Json result_of(HttpResponse& response) {
  if (!response.ok()) return {};
  return if_possible([&] { return Json(Json::parse(response.read_body(SIZE_MAX))["result"]); }).value_or(Json());
}

std::vector<std::string> collect_bbt_citekeys(const Json& items) {
  std::vector<std::string> keys;
  for (const Json& item : items.items()) {
    // When both names are present citekey wins, and an item whose chosen value is no string is
    // skipped without counting towards the limit.
    const Json& key = item[item.contains("citekey") ? "citekey" : "citation-key"];
    if (key.is_string()) keys.push_back(key.text());
    if (keys.size() == kMaxCitekeys) break;
  }
  return keys;
}

}  // namespace

BetterBibtexExport fetch_better_bibtex_export(const std::optional<std::string>& endpoint) {
  // A blank endpoint counts as none and gives way to the default.
  const auto url = Url::try_parse(non_blank(endpoint).value_or(std::string(deployment::kBetterBibtexUrl)));
  if (!url || !url->is_loopback() || !url->is_web()) return {};

  auto search = if_possible([&] { return call(*url, 1, "item.search", Json::array({""})); });
  if (!search) return {.warning = fmt::format("Better BibTeX (127.0.0.1:23119) 未运行，{}", kFallback)};
  if (!search->ok()) return {.warning = fmt::format("Better BibTeX 返回 HTTP {}，{}", search->status(), kFallback)};
  const auto keys = collect_bbt_citekeys(result_of(*search));
  if (keys.empty()) return {};

  auto exported = if_possible([&] { return call(*url, 2, "item.export", Json::array({keys, "betterbibtex"})); });
  if (!exported) return {};
  // An HTTP error on the export becomes null in result_of and brings no warning, unlike one on the
  // search.
  return {.text = result_of(*exported).as_string()};
}

}  // namespace orvanta::library
