/*
 * Brings DOIs, arXiv ids and titles into one form each, so that different spellings of the same
 * thing compare equal, and turns identifiers into URL paths. The normalisers first peel off
 * addresses, labels and braces, then cut or lower what remains. DOIs get a small check of their
 * shape, while arXiv ids and titles get none. `doi_link` escapes its DOI but does not normalise
 * it.
 */
#include "commands/paper/identifiers.h"

#include <fmt/core.h>

#include "base/deployment.h"
#include "base/text.h"
#include "base/url.h"

namespace orvanta::paper {
namespace {

using deployment::kArxivHost;
using deployment::kDoiHost;

std::string_view without_arxiv_prefix(std::string_view text) {
  static const std::string prefixes[] = {fmt::format("https://{}/abs/", kArxivHost),
                                         fmt::format("http://{}/abs/", kArxivHost),
                                         fmt::format("https://{}/pdf/", kArxivHost),
                                         fmt::format("http://{}/pdf/", kArxivHost),
                                         fmt::format("{}/abs/", kArxivHost),
                                         fmt::format("{}/pdf/", kArxivHost),
                                         "arXiv:",
                                         "arxiv:"};
  // At most one prefix is removed, and the comparison is case-sensitive.
  for (const std::string& prefix : prefixes) {
    if (const auto rest = strip_prefix(text, prefix)) return *rest;
  }
  return text;
}

std::string_view without_version(std::string_view id) {
  // "2401.12345v2" is cut to "2401.12345v", whose "v" follows a digit, so the version goes. The
  // stem of "hep-th/9901001" ends in "/", so that id stays whole.
  const std::string_view stem = trim_end(id, "0123456789");
  const bool has_version = stem.size() < id.size() && stem.size() >= 2 && stem.back() == 'v' &&
                           is_ascii_digit(static_cast<unsigned char>(stem[stem.size() - 2]));
  return has_version ? stem.substr(0, stem.size() - 1) : id;
}

/// The path of a resolver's address, "https://doi.org/10.1/x" or "dx.doi.org/10.1/x", with or without scheme.
std::optional<std::string_view> resolver_path(std::string_view text) {
  static const std::string hosts[] = {std::string(kDoiHost), std::string(deployment::kOldDoiHost),
                                      std::string(deployment::kAcmDoiHost), fmt::format("www.{}", kDoiHost)};
  for (const std::string_view scheme : {"https://", "http://", ""}) {
    if (text.size() < scheme.size() || !equals_ignore_ascii_case(text.substr(0, scheme.size()), scheme)) continue;
    const std::string_view rest = text.substr(scheme.size());
    for (const std::string& host : hosts) {
      // The size test guards the index after it. Requiring "/" right behind the host keeps a
      // longer host name that merely starts with a resolver's name from matching.
      if (rest.size() > host.size() && rest[host.size()] == '/' &&
          equals_ignore_ascii_case(rest.substr(0, host.size()), host)) {
        return rest.substr(host.size() + 1);
      }
    }
  }
  return std::nullopt;
}

/// Exports write a DOI behind any resolver address, in either scheme, after "doi:" in any case, or protected in braces.
std::string_view without_doi_wrapping(std::string_view text) {
  for (std::string_view last; last != text;) {
    last = text;
    text = trim(trim(text), "{}");
    text = trim(text);
    if (const auto address = resolver_path(text)) text = *address;
    if (text.size() >= 4 && equals_ignore_ascii_case(text.substr(0, 4), "doi:")) text.remove_prefix(4);
  }
  return text;
}

}  // namespace

std::optional<std::string> normalize_doi(std::string_view text) {
  text = without_doi_wrapping(text);
  if (!text.starts_with("10.") || !contains(text, '/')) return std::nullopt;
  // DOIs are case-insensitive, so lowering them makes equal ones compare equal.
  return to_lower(text);
}

std::optional<std::string> normalize_arxiv_id(std::string_view text) {
  text = without_arxiv_prefix(trim(text));
  // The query must go before ".pdf" is looked for at the end, and the version last:
  // "2401.12345v2.pdf?x=1" becomes "2401.12345v2.pdf", "2401.12345v2", then "2401.12345".
  text = text.substr(0, text.find_first_of("?#"));
  text = trim(without_trailing(text, ".pdf"), "/");
  if (text.empty()) return std::nullopt;
  return std::string(without_version(text));
}

std::string normalize_title_key(std::string_view title) {
  std::string key;
  for (size_t position = 0; position < title.size();) {
    const size_t start = position;
    const char32_t c = next_char(title, position);
    if (is_ascii_alnum(c)) {
      key += ascii_lower(static_cast<char>(c));
    } else if (c >= 0x80 && is_alphanumeric(c)) {
      // Lowers the character's whole byte sequence, since a single byte of it means nothing. "Deep
      // Nets: A Survey" gives "deepnetsasurvey"; a title without letters or digits gives an empty
      // key.
      key += to_lower(title.substr(start, position - start));
    }
  }
  return key;
}

std::string escape_path_id(std::string_view id) {
  const std::vector<std::string_view> segments = split(id, "/");
  // With a "." or ".." segment, "/" leaves the list of characters to keep, so "a/../b" forms one
  // segment that a client cannot resolve upwards.
  const bool climbs = is_one_of("..", segments) || is_one_of(".", segments);
  return percent_encode(id, climbs ? "():;" : "/():;");
}

std::string doi_link(std::string_view doi) { return fmt::format("https://{}/{}", kDoiHost, escape_path_id(doi)); }

}  // namespace orvanta::paper
