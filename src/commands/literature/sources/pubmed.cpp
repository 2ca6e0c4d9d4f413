// PubMed: one request finds the ids, a second fetches their records as XML.
#include "base/deployment.h"
#include "base/xml.h"
#include "commands/literature/sources/records.h"
#include "commands/literature/sources/sources.h"
#include "commands/paper/identifiers.h"

namespace orvanta::literature {
namespace {

/// The texts of one article, as far as they have been read.
struct Article {
  std::string title, abstract_text, journal, journal_abbreviation, volume, issue, pages, publisher, pmid;
  // These belong to the author being read. `finish_author` turns them into one entry of `authors`
  // and clears them.
  std::string last_name, fore_name, initials, collective_name;
  std::vector<std::string> authors;
  std::optional<int32_t> year;
  std::optional<std::string> doi, pmc_id;
};

// Says which element fills which text of an `Article`. The parent tells apart elements that share
// a name, such as a "Title" inside "Journal" from one elsewhere.
struct Field {
  std::string_view parent;  ///< Empty for any.
  std::string_view element;
  std::string Article::*text;
};

/// Of each of these an article keeps the first that is not blank.
constexpr Field kFields[] = {
    {"", "ArticleTitle", &Article::title},
    {"Journal", "Title", &Article::journal},
    {"Journal", "ISOAbbreviation", &Article::journal_abbreviation},
    {"JournalIssue", "Volume", &Article::volume},
    {"JournalIssue", "Issue", &Article::issue},
    {"Pagination", "MedlinePgn", &Article::pages},
    {"Publisher", "PublisherName", &Article::publisher},
    {"MedlineCitation", "PMID", &Article::pmid},
    {"Author", "LastName", &Article::last_name},
    {"Author", "ForeName", &Article::fore_name},
    {"Author", "Initials", &Article::initials},
    {"Author", "CollectiveName", &Article::collective_name},
};

void finish_author(Article& article) {
  // Initials stand in for a missing forename. A group has neither given name nor surname, which
  // leaves a blank string and so the collective name.
  const std::string& given = article.fore_name.empty() ? article.initials : article.fore_name;
  const std::string name = non_blank(given + " " + article.last_name).value_or(article.collective_name);
  if (!name.empty()) article.authors.push_back(name);
  // Must be cleared, because a filled text is not overwritten: the next author would otherwise
  // keep this one's name.
  article.last_name = article.fore_name = article.initials = article.collective_name = "";
}

// The journal's full title is preferred to its abbreviation. Texts never filled become empty
// optionals.
std::optional<paper::NerithPaper> paper_of(Article article) {
  paper::NerithPaper paper{
      .title = article.title,
      .authors = std::move(article.authors),
      .year = article.year,
      .venue = article.journal.empty() ? article.journal_abbreviation : article.journal,
      .doi = article.doi,
      .abstract_text = collapse_whitespace(article.abstract_text),
      .source = "pubmed",
      .entry_type = "article",
      .volume = non_blank(article.volume),
      .issue = non_blank(article.issue),
      .pages = non_blank(article.pages),
      .publisher = non_blank(article.publisher),
  };
  const auto pmid = non_blank(article.pmid);
  if (pmid) paper.url = service_url(deployment::kPubMedHost, "/{}/", percent_encode(*pmid));
  if (article.pmc_id)
    paper.pdf_url = service_url(deployment::kPmcHost, "/articles/{}/pdf/", percent_encode(*article.pmc_id));
  paper.id = record_id(paper, pmid ? "pmid:" : "pubmed:", pmid);
  paper.url = url_or_doi_link(paper.url, paper);
  return finish_paper(std::move(paper));
}

/// Keeps the text of the open elements, and files an element's text, nested markup included, when it ends.
class ArticleCollector {
 public:
  void start(const XmlEvent& tag) {
    if (tag.name == "PubmedArticle") article_.emplace();
    if (is_reference(tag.name)) ++open_references_;
    // The start of the element's text is remembered as an offset into the shared buffer, where its
    // children's text is appended too.
    open_.push_back({tag, text_.size()});
  }

  void add_text(std::string_view text) {
    // Text outside an article or inside its references is dropped here.
    if (article_ && open_references_ == 0) text_ += text;
  }

  // Needs a matching `start` before it, since it reads the top of the stack. The element is popped
  // first, so that `file` finds its parent on top.
  void end() {
    const OpenElement element = open_.back();
    open_.pop_back();
    if (is_reference(element.tag.name)) {
      --open_references_;
    } else if (article_ && element.tag.name == "PubmedArticle") {
      // The exchange leaves no article open, so text up to the next one is ignored.
      if (auto paper = paper_of(*std::exchange(article_, std::nullopt))) papers.push_back(std::move(*paper));
    } else if (article_ && open_references_ == 0 &&
               file(element.tag, std::string_view(text_).substr(element.text_start))) {
      // Filed text is cut off so that it does not recur in the parent. Other elements leave
      // theirs: with "p53" in italics, the title "Role of p53" still reads whole when it ends.
      text_.resize(element.text_start);
    }
  }

  paper::Papers papers;

 private:
  struct OpenElement {
    XmlEvent tag;
    size_t text_start;
  };

  /// The works an article cites have titles and ids of their own.
  static bool is_reference(std::string_view name) { return name == "ReferenceList" || name == "Reference"; }

  /// False for an element that is of no interest by itself.
  bool file(const XmlEvent& tag, std::string_view text) {
    const std::string_view parent = open_.empty() ? "" : open_.back().tag.name;
    const auto field = std::ranges::find_if(kFields, [&](const Field& candidate) {
      return candidate.element == tag.name && (candidate.parent.empty() || candidate.parent == parent);
    });
    Article& article = *article_;
    if (field != std::end(kFields)) {
      // A blank element leaves the text empty, so a later one can still fill it.
      if ((article.*field->text).empty()) article.*field->text = collapse_whitespace(text);
    } else if (tag.name == "AbstractText") {
      // A structured abstract has several of these, which are joined in order. `paper_of` tidies
      // the spaces.
      article.abstract_text.append(" ").append(text);
    } else if (tag.name == "Author") {
      // By the time an author ends, the name's parts have been filed by their own end tags.
      finish_author(article);
    } else if (parent == "PubDate" && (tag.name == "Year" || tag.name == "MedlineDate")) {
      if (!article.year) article.year = leading_year(text);
    } else if (tag.name == "ArticleId") {
      const auto type = find_attribute(tag.text, "IdType");
      // The first usable id of each kind is kept.
      if (type == "doi" && !article.doi) article.doi = paper::normalize_doi(text);
      if (type == "pmc" && !article.pmc_id) article.pmc_id = non_blank(text);
    } else {
      return false;
    }
    return true;
  }

  std::vector<OpenElement> open_;
  std::string text_;
  // A count and not a flag, since references nest: after a list and an entry it is 2, and the
  // entry's end lowers it to 1, so the rest of the list is still skipped.
  size_t open_references_ = 0;
  std::optional<Article> article_;
};

std::vector<std::string> find_ids(const LiteratureClient& client, const SourceQuery& query) {
  std::string url = service_url(deployment::kPubMedApiHost,
                                "/entrez/eutils/esearch.fcgi?db=pubmed&term={}&retmax={}&retmode=json&sort=relevance",
                                percent_encode(trim(query.text)), query.limit);
  // Both dates are sent even if one bound is open, with the earliest or latest year filling the
  // gap.
  if (query.years.is_bounded()) {
    url += fmt::format("&datetype=pdat&mindate={}&maxdate={}", query.years.from.value_or(kEarliestYear),
                       query.years.to.value_or(kLatestYear));
  }
  const Json reply = client.get_json(url, {"PubMed 检索失败: ", "PubMed HTTP ", "PubMed 解析失败: "});
  std::vector<std::string> ids;
  for (const Json& id : first_items(reply["esearchresult"]["idlist"], kMaxRecordsPerReply)) {
    // The ids are encoded here because `search_pubmed` joins them into an address as they are.
    if (id.is_string()) ids.push_back(percent_encode(id.text()));
  }
  return ids;
}

}  // namespace

// Feeds the reader's events to an `ArticleCollector` in document order. Malformed XML ends the
// reading, but articles completed before it are kept.
paper::Papers parse_pubmed_articles(std::string_view xml) {
  using Kind = XmlEvent::Kind;
  ArticleCollector collector;
  XmlReader reader(xml);
  while (const auto event = reader.next()) {
    if (event->kind == Kind::error || collector.papers.size() == kMaxRecordsPerReply) break;
    if (event->kind == Kind::start) collector.start(*event);
    if (event->kind == Kind::end) collector.end();
    if (event->kind == Kind::text || event->kind == Kind::cdata) collector.add_text(event->text);
    if (event->kind == Kind::reference) {
      // A reference that cannot be resolved stays in the text as it was written.
      collector.add_text(resolve_xml_reference(event->name).value_or(fmt::format("&{};", event->name)));
    }
  }
  // The move is explicit because a member of a local object would otherwise be copied.
  return std::move(collector.papers);
}

paper::Papers search_pubmed(const LiteratureClient& client, const SourceQuery& query) {
  const std::vector<std::string> ids = find_ids(client, query);
  // Without ids there is nothing to fetch, and the second request is spared.
  if (ids.empty()) return {};
  HttpResponse response = client.get_ok(
      service_url(deployment::kPubMedApiHost, "/entrez/eutils/efetch.fcgi?db=pubmed&id={}&retmode=xml", join(ids, ",")),
      {.send = "PubMed 详情获取失败: ", .status = "PubMed efetch HTTP "});
  return parse_pubmed_articles(attempt("PubMed XML 读取失败: ", [&] { return read_body_text(response); }));
}

}  // namespace orvanta::literature
