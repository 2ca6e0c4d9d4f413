// The application on a stand-in internet, and small replies in the shapes of the literature services.
#pragma once

#include <gmock/gmock.h>

#include "base/text.h"
#include "commands/literature/state.h"
#include "support/stand_in_internet.h"
#include "support/test_app.h"

namespace orvanta::literature {

using test::Args;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using testing::UnorderedElementsAre;
using Texts = std::vector<std::string>;

inline const std::string kOpenAlex = "api.openalex.org";
inline const std::string kCrossref = "api.crossref.org";
inline const std::string kSemanticScholar = "api.semanticscholar.org";
inline const std::string kArxivApi = "export.arxiv.org";
inline const std::string kArxiv = "arxiv.org";
inline const std::string kAr5iv = "ar5iv.labs.arxiv.org";
inline const std::string kEuropePmc = "www.ebi.ac.uk";
inline const std::string kUnpaywall = "api.unpaywall.org";

inline test::HttpHandler reply(std::string body, std::string type = "application/json") {
  return [=](const auto&, httplib::Response& response) { response.set_content(body, type.c_str()); };
}

inline test::HttpHandler status(int code) {
  return [=](const auto&, httplib::Response& response) { response.status = code; };
}

/// Answers only once the literature services are stopped, and says when the request has arrived.
inline test::HttpHandler stop_on_arrival(std::stop_source& closing) {
  return [&closing](const auto&, httplib::Response& response) {
    closing.request_stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    response.status = 404;
  };
}

inline test::HttpHandler redirect(std::string url) {
  return [=](const auto&, httplib::Response& response) { response.set_redirect(url); };
}

/// Picks the first handler whose text is part of the request's path and query; 404 without one.
inline test::HttpHandler routes(std::vector<std::pair<std::string, test::HttpHandler>> table) {
  return [=](const httplib::Request& request, httplib::Response& response) {
    for (const auto& [part, handler] : table) {
      if (contains(request.target, part)) return handler(request, response);
    }
    response.status = 404;
  };
}

/// An OpenAlex work.
inline Json work(std::string_view id, std::string_view title, Args more = {}) {
  more.insert(more.end(), {{"id", fmt::format("https://openalex.org/{}", id)}, {"title", title}});
  return Json::object(std::move(more));
}

inline test::HttpHandler works(std::initializer_list<Json> results) {
  return reply(Json::object({{"results", Json::array(results)}}).dump());
}

inline Texts column(const Json& rows, std::string_view key) {
  Texts values;
  for (const Json& row : rows.items()) values.push_back(row[key].is_string() ? row[key].text() : row[key].dump());
  return values;
}

/// Every member of `expected` is in `actual`; null stands for an absent one.
inline void expect_members(const Json& actual, const Json& expected) {
  for (const auto& [key, value] : expected.members()) EXPECT_EQ(actual[key], value) << key;
}

class LiteratureTest : public testing::Test {
 protected:
  LiteratureState& state() { return app.app().state<LiteratureState>(); }

  /// The paths and queries that the host was asked for, as they were sent.
  Texts targets(const std::string& host) const {
    Texts sent;
    for (const httplib::Request& request : internet.requests(host)) sent.push_back(request.target);
    return sent;
  }

  test::ScopedEnv contact{"NERITH_CONTACT_EMAIL", "a+b@example.org"};
  test::StandInInternet internet;
  test::TestApp app;
};

}  // namespace orvanta::literature
