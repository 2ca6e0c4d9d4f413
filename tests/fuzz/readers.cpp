/*
 * Ties the parsers of outside text to the fuzzer: each reader takes raw bytes, runs one or more
 * parsers on them and returns what they made of it as JSON. feed() in main.cpp searches that JSON
 * for characters cut in two, so a reader returns the texts its parsers cut or rewrote, not just a
 * success. Several readers also check a rule of their own and throw std::logic_error when it is
 * broken, which is no `Error` and so ends the run. The samples beside the readers are the first
 * inputs of a campaign, and all_readers() pairs the two. Inputs are independent of each other
 * except in the chat reader, whose app and gateway live on from one input to the next.
 */
#include "fuzz/readers.h"

#include "base/crypto.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/docx/audit/audit.h"
#include "commands/docx/export/patch.h"
#include "commands/docx/import/import.h"
#include "commands/docx/inspection.h"
#include "commands/docx/ooxml/xml_tree.h"
#include "commands/docx/paragraphs.h"
#include "commands/docx/template_profile.h"
#include "commands/latex/log/errors.h"
#include "commands/latex/log/warnings.h"
#include "commands/library/import/bibtex_parser.h"
#include "commands/library/import/tagged_parser.h"
#include "commands/literature/fulltext/plain_text.h"
#include "commands/literature/presentation/figures.h"
#include "commands/literature/sources/sources.h"
#include "commands/manuscript_checks/aux_file.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/gates.h"
#include "commands/manuscript_checks/lexer.h"
#include "commands/media/gateway.h"
#include "commands/media/models.h"
#include "commands/media/stock.h"
#include "commands/packs/catalogue.h"
#include "commands/paper/markup.h"
#include "commands/paper_versions/dependencies.h"
#include "commands/slides/checker.h"
#include "commands/slides/math_text.h"
#include "commands/slides/scan.h"
#include "commands/svg/layout_check.h"
#include "commands/templates/install.h"
#include "commands/templates/word_templates.h"
#include "commands/tool_server/http_message.h"
#include "commands/translation/translator.h"
#include "support/local_server.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::fuzz {
namespace {

Json read_bibtex(std::string_view input) {
  // Two separate parsers read the same bibliography: one gives whole entries, the other only the
  // keys. The keys are joined into one text.
  return Json::array({library::parse_bibtex_entries(input), join(manuscript_checks::bibtex_entry_keys(input), " ")});
}

// Holds an entry in braces and one in parentheses, a value joined with # from a string macro,
// nested braces and an accent command inside quotes. The keys doe2020 and b are the ones that kTex
// cites.
constexpr char kBibtex[] = R"bib(@string{j = "J"} @comment{x} % note
@article{doe2020, title = {Deep {N}ets \& 深度}, author = "Doe, J. and {\"O}st, A. and others", year = 2020,
  journal = j # {x}, doi = {10.1000/x}, eprint = {2401.12345v2}, pages = {1--9}, keywords = {a, b; c}}
@inproceedings(b, title = "T", booktitle = {B}, date = {2019-05}, url = {https://arxiv.org/abs/hep-th/9901001}))bib";

// The references are awkward on purpose: c names itself as its crossref, which a parser that
// follows references must survive, and v asks for the xdata entries x and y, of which only x is
// there. The date -0044/0012 is a range that starts with a negative year.
constexpr char kBiblatex[] = R"bib(@string(pre = "Proc. " # "of ")
@mvbook{w, title = {Works}, subtitle = {All}} @xdata{x, publisher = {P}}
@inbook{v, title = {G{\'o}mez $\alpha_{1}$ \TeX{} \v{S}\ss~--- \emph{x}}, crossref = {w}, xdata = {x, y}}
@incollection{c, title = {\'\i{}ndice}, booktitle = pre # {B}, crossref = {c}, date = {-0044/0012}})bib";

Json read_tagged(std::string_view input) {
  // The same bytes go through the parser twice with different second arguments, so damage to one
  // sample is tried on both paths.
  return Json::array(
      {library::parse_tagged_export(input, "").papers, library::parse_tagged_export(input, "ris").papers});
}

// Starts with a byte order mark, mixes \r\n with \n, and continues the title on a line that has no
// tag. The keywords are split by a full-width semicolon.
constexpr char kRis[] =
    "\uFEFFTY  - JOUR\r\nTI  - 深度 nets\r\n more\r\nAU  - Doe, J.\nPY  - 2020/05//\nJO  - J\nSP  - 1\nEP  - 9\n"
    "DO  - https://doi.org/10.1000/x\nKW  - a；b\nUR  - https://arxiv.org/abs/2401.12345\nAB  - Text\nER  - \n";
// Two records with a blank line between them; the second has nothing but a type and a title. The
// year carries a Chinese suffix, and two authors share one line.
constexpr char kEndNote[] =
    "%0 Journal Article\n%T 标题\n%A 张三;李四\n%D 2020年\n%J 学报\n%P 1-9\n%R 10.1000/x\n%K a;b\n%X 摘要\n\n%0 "
    "Thesis\n%T T\n";

/// The input is the main file, a file that it can include, and the .aux file of its last compile.
Json read_tex(std::string_view input) {
  using namespace manuscript_checks;
  const TempDir workspace;
  // One text plays all three parts. When it says \input{part}, part.tex holds that same line
  // again, so the include goes round in a circle and the collector has to stop by itself.
  for (const char* name : {"main.tex", "part.tex", "main.aux"}) write_bytes(workspace.path() / name, input);
  const std::string plain = latex_to_plain_text(input);
  const ManuscriptSources sources = collect_manuscript_sources(workspace.path(), "main.tex");
  // The results of this call and the next are dropped: they run only to show a crash, a hang or a
  // stray exception.
  read_manuscript_aux(sources);
  paper_versions::scan_tex_dependencies(sources);
  // The bibliography is the undamaged sample, so the gates compare damaged citations with keys
  // that are known to be there.
  return Json::array({plain, sources.combined_text, evaluate_integrity_gates(sources, kBibtex)});
}

// The key list of \cite is broken by a comment and a line end, 5\% is a percent sign that starts
// no comment, and the \cite inside \verb is plain text. In \\begin{x} the backslashes form a line
// break, so no environment opens there.
constexpr char kTex[] = R"tex(\documentclass[a4paper]{article}\usepackage{a,b}\graphicspath{{fig/}{./}} % 注
\begin{document}\section*{引言 \emph{x}}\label{s}\ref{s}\cref{s,t}\cite[p.~1][]{doe2020,%
 b}\nocite{*} 5\% \verb|\cite{x}| \input{part}\input part \include{../x}\includegraphics[width={1cm}]{f}
\begin{verbatim}\ref{y}\end{verbatim} TODO \\begin{x}\lstinputlisting{part.tex}\addplot table {d.csv};
\begin{figure}\caption[s]{图}\end{figure}\bibliography{refs}\addbibresource{r.bib}\end{document}\endinput)tex";
// The first line asks for part.aux, which read_tex() does not write, so following it leads to an
// absent file.
constexpr char kAux[] = R"tex(\@input{part.aux}\newlabel{s}{{1.2}{3}{引言}{section.1}{}}
\@writefile{toc}{\contentsline {section}{\numberline {1}Intro}{1}{section.1}\protected@file@percent }
\@writefile{lof}{\contentsline {figure}{\numberline {2}{\ignorespaces 图\relax }}{4}{figure.2}})tex";

Json read_log(std::string_view input) {
  const latex::LatexErrorReport errors = latex::parse_latex_log_errors(input);
  // Errors and warnings are found by separate passes over the same log, so both run on every input
  // that the first one accepts.
  return Json::array({errors.diagnostics, errors.error_summary, latex::summarize_latex_log_warnings(input).warnings});
}

// Two of the opened files are never closed, and one path has a blank and Chinese characters
// between quotes. The natbib warning gives its line number only on its second line, so finding it
// takes both lines.
constexpr char kLog[] = R"log((./main.tex ("./章 节.tex" (/usr/x.sty)
./main.tex:12: Undefined control sequence.
! LaTeX Error: File `x.sty' not found.
l.7 \foo 中文
error: main.tex:3: Missing $ inserted
LaTeX Warning: Reference `a' on page 1 undefined on input line 9.
Package natbib Warning: Citation `b' on page 1 undefined
(natbib)                on input line 4.
LaTeX Warning: Label `s' multiply defined.
LaTeX Warning: Float too large for page by 3.0pt on input line 2.
Overfull \hbox (12.5pt too wide) in paragraph at lines 3--4
Overfull \vbox (1.0pt too high) detected at line 8
Underfull \hbox (badness 10000) in paragraph at lines 5--6
Missing character: There is no 中 in font cmr10!
Output written on main.pdf (12 pages, 3456 bytes).)log";

Json shorten(const literature::PlainFulltext& fulltext) {
  // The selection runs on the headings and text of the parsed document, so it meets whatever odd
  // structure the damage left. The query has a Latin and a Chinese word, which takes the matching
  // through both scripts.
  return Json::array({fulltext.text, fulltext.headings, select_fulltext_sections(fulltext, "result 结果", 90).text});
}

Json read_xml(std::string_view input) {
  // Both parsers get each input, whichever sample it came from. The list is evaluated from left to
  // right, so an exception in the first parser keeps the second from running.
  return Json::array({literature::parse_pubmed_articles(input), shorten(literature::jats_xml_to_text(input, 2'000))});
}

// Declares an entity of its own in the DOCTYPE and uses it in the title, next to a standard one
// and inline markup.
constexpr char kPubMed[] = R"xml(<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "x">]><PubmedArticle><MedlineCitation>
<PMID>1</PMID><Article><Journal><Title>J</Title><JournalIssue><PubDate><Year>2020</Year></PubDate></JournalIssue>
</Journal><ArticleTitle>深度 <i>x</i> &amp; &e;</ArticleTitle><Abstract><AbstractText Label="AIM">a</AbstractText>
</Abstract><AuthorList><Author><LastName>Doe</LastName><ForeName>J</ForeName></Author></AuthorList></Article>
</MedlineCitation><ArticleIdList><ArticleId IdType='doi'>10.1000/x</ArticleId></ArticleIdList></PubmedArticle>)xml";
constexpr char kJats[] =
    R"xml(<article><abstract><p>摘要</p></abstract><body><sec id="s"><title>Results</title><!-- c -->
<p>&#x2212;5% <![CDATA[<x>]]><tex-math>x</tex-math><break/></p><table-wrap><tr><td>1</td></tr></table-wrap></sec></body>
<back><ref-list><ref>r</ref></ref-list></back></article>)xml";

Json read_html(std::string_view input) {
  // The address of the page is fixed, while the sample has a <base> of its own and a relative
  // image, so damage reaches the joining of the two.
  return Json::array({shorten(literature::html_fulltext_to_text(input, 2'000)), paper::html_fragment_to_text(input),
                      literature::extract_html_figures(input, "https://arxiv.org/html/2401.12345", {}, 2)});
}

// Has a bare < in the script and in running text, and attributes with double quotes, single quotes
// and none.
constexpr char kHtml[] = R"html(<html><head><base href="/html/1/"><script>a<b</script><style>p{}</style></head><body>
<nav>n</nav><article class="ltx_document"><section id="S1"><h2 class=ltx_title>1 结果</h2><!-- c --><p id='p'>p < 0.05
&amp;&nbsp;<math alttext="x^2"><mi>x</mi></math><br/></p><table><tr><td>1</td></tr></table><figure class="ltx_figure">
<img src="x1.png" width="400" height="300"><figcaption>Figure 1: Overview 图</figcaption></figure></section>
<section class="ltx_bibliography"><li>r</li></section></article></body></html>)html";

/// The core's chat, with a gateway that answers whatever it is told to.
class ScriptedChat {
 public:
  // Sends one chat request through the app and waits for its end. The answer must be in place
  // before the call, and the events of the previous input must be gone, or the wait below would
  // end at once on an old event.
  Json answer(std::string_view stream) {
    stream_.exchange(std::string(stream));
    app_.events().clear();
    const Json messages = R"([{"role": "user", "content": "hello"}])"_json;
    app_.call("llm_chat_stream", {{"request", Json::object({{"request_id", uuid_v4()}, {"messages", messages}})}});
    // A stream ends with either of two events, and both have to be watched. The loop has no limit
    // of its own; the alarm that feed() sets ends a wait that never finishes.
    while (app_.events().named("llm-stream-done").empty() && app_.events().named("llm-stream-error").empty()) {
      std::this_thread::sleep_for(200us);
    }
    // After a failed stream this is an empty list, which is a normal outcome here.
    return app_.events().named("llm-stream-done");
  }

 private:
  // Guarded because answer() writes it while the handler of the gateway reads it for a request
  // that runs at the same time.
  Guarded<std::string> stream_;
  // Closing the connection after each response keeps one input's stream from sharing a connection
  // with the next.
  test::LocalServer gateway_{[this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Connection", "close");
    response.set_content(stream_.copy(), "text/event-stream");
  }};
  // The order of the members matters: the gateway must exist before its address can be put in the
  // environment, and the app comes last so that it is destroyed first, while both are still there.
  test::ScopedEnv address_{"NERITH_GATEWAY_URL", gateway_.url("/v1")};
  test::TestApp app_;
};

Json read_event_stream(std::string_view input) {
  // Built on the first input and kept for the rest of the process, so the server and the app do
  // not start again for each one.
  static ScriptedChat chat;
  return chat.answer(input);
}

// Mixes the forms a stream may take: a comment line, data with and without a blank after the
// colon, content as a list or as a plain text, and a token count written as 1e3.
constexpr char kEventStream[] = R"(: ping
data: {"choices":[{"delta":{"reasoning_content":"想","content":[{"type":"text","text":"a\n"}]}}]}

data:{"choices":[{"message":{"content":"答"},"finish_reason":"length"}],"usage":{"total_tokens":1e3},"error":null}
data: [DONE]
)";
// A bare JSON error without the data: prefix, although the gateway still labels it as an event
// stream.
constexpr char kStreamError[] = R"({"error":{"message":"no","code":429,"type":"limit"}})";

Json read_request(std::string_view input) {
  // Between 1 and 97 bytes, fixed before the loop shortens the input. A request of 200 bytes comes
  // in pieces of 200 % 97 + 1 = 7, so the breaks move whenever the length changes and also fall
  // inside names, line ends and characters.
  const size_t piece_size = input.size() % 97 + 1;
  tool_server::RequestReader reader;
  while (!input.empty() && !reader.has_whole_body()) {
    const std::string_view piece = input.substr(0, piece_size);
    // The last piece may be shorter than piece_size, so its real size is what is removed.
    input.remove_prefix(piece.size());
    reader.receive(piece);
  }
  // The input ran out inside the head, so there is no request to take.
  if (!reader.head()) fail("the head never ended");
  const tool_server::IncomingRequest request = reader.take();
  // The value is not kept; the body is parsed and written only to exercise both on nested or
  // damaged JSON.
  Json::parse(request.body).dump_pretty();
  return Json::array({request.method, request.path, request.headers});
}

constexpr char kRequest[] =
    "POST /mcp?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer 令牌\r\nContent-Length: 54\r\n\r\n"
    R"({"id":-1.5e3,"method":"ping","params":["\u00e9",true]})";

Json read_archive(std::string_view input) {
  const TempDir outside;
  // The target is a folder inside the temporary one, so that a file which climbs one level up
  // still lands where it can be counted.
  const Path destination = outside.path() / "workspace";
  create_dirs(destination);
  const auto main_file = if_possible([&] { return templates::install_template_package(destination, input, "x", {}); });
  // Only the workspace may be here. The sample entry a/../../b.tex enters a, leaves it and then
  // leaves the workspace, so a careless join would put b.tex beside it and make two.
  if (list_dir(outside.path()).size() != 1) throw std::logic_error("a file left the folder");
  // An installed package adds exactly one entry, and a refused one must leave nothing, not even a
  // folder it had begun.
  if (list_dir(destination).size() != (main_file ? 1 : 0)) throw std::logic_error("something was left behind");
  return nullptr;
}

// Gives the finished bytes of a zip. They are damaged as they are, so changes also hit the names,
// sizes and offsets of the archive and not just the contents.
std::string archive_of(const test::FileTexts& files) {
  ZipWriter archive;
  for (const auto& [name, content] : files) archive.add(name, content);
  return archive.finish();
}

/// The flags as read from the directory, and whether the check passes the package.
Json read_word_template(std::string_view input) {
  // Validated before the flags are read, and with its refusal caught, so the check runs even on
  // packages whose directory cannot be read afterwards.
  const bool usable = if_possible([&] { templates::validate_word_template_package(input); });
  return Json::array({Json(zip_entry_flags(input)), usable});
}

/// What an image gateway or a photo service says: the picture found in a chat text, a model list, a credit line.
Json read_image_answer(std::string_view input) {
  const media::ImageRef ref = media::find_image_ref_in_text(input);
  // A chat text or a credit line is mostly no JSON; the default value then goes to the model list
  // parser, which has to cope with it.
  const Json answer = Json::try_parse(input).value_or(Json());
  return Json::array({ref.text, media::strip_markup(input), media::parse_model_list(answer).image_models});
}

// Three pictures in different forms: a plain link, one with a blank in front and a title behind,
// and an inline data URL that breaks off.
constexpr char kChatText[] =
    R"(Here: ![a](http://x/a.png) ![b]( https://cdn.example/b.webp "t") data:image/png;base64,iVBO)";
// Four shapes of an entry: an object with an id, one with a name, a bare string, and one with a
// type. Each gives a different hint that it makes images, apart from the string, which has only
// its name.
constexpr char kModelList[] = R"({"data": [{"id": "models/flux-1", "architecture": {"output_modalities": ["IMAGE"]}},
  {"name": "imagen-3", "supportedGenerationMethods": ["predict"]}, "dall-e-3", {"id": "tts-1", "type": "image"}]})";
// Ends inside a tag and has a lone > before it, so the stripping meets markup that never closes.
constexpr char kArtist[] = R"(<a href="https://x.example"><span>Some</span>  Artist</a> > <b)";

/// What is written of a parsed part must parse again. Writing drops the characters that XML forbids, so the text
/// settles after one round; from then on, where no comment needs escaping once more, it stays the same.
Json read_ooxml(std::string_view input) {
  const auto round = [](std::string_view text) { return docx::write_xml_document(docx::parse_xml_document(text)); };
  // An exception here means that the input itself is refused, which is fine. From the next line
  // on, the text is the writer's own and a refusal is a finding.
  const std::string written = round(input);
  const auto again = if_possible([&] { return round(written); });
  if (!again) throw std::logic_error("the writer wrote what the parser refuses");
  // Compares the second writing with the third, not the first with the second, because the first
  // may still differ.
  if (!contains(*again, "<!--") && round(*again) != *again) throw std::logic_error("writing again changed the part");
  return written;
}

constexpr char kOoxml[] = R"xml(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><!DOCTYPE w [<!ENTITY e "x">]>
<w:document xmlns:w="w" xmlns:m="m"><w:body><w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>
<w:t xml:space="preserve"> a &amp; &lt;b&gt; &#x4E2D;&nbsp;&e; </w:t><w:tab/><w:br w:type='page'/></w:r><!-- note -->
<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></m:oMathPara><![CDATA[<raw>]]><?pi data?></w:p></w:body>
</w:document>)xml";

/// A whole package through the import, the audit of what it gave and its in-place save, the inspection, the
/// paragraph list and the extraction of a template profile.
Json read_docx(std::string_view input) {
  // Each way into the package has its own if_possible, so a refusal by one does not hide the
  // others. Audit and save need the imported document and run only when there is one.
  Json results = Json::array();
  if (const auto imported = if_possible([&] { return docx::import_docx(input); })) {
    results.push_back(imported->doc);
    results.push_back(docx::audit_document(imported->doc, Json(), Json())["issues"]);
    if (const auto saved = if_possible([&] { return docx::patch_docx(imported->doc, Json(), input); })) {
      // The saved package is binary, so only its size goes into the JSON.
      results.push_back(saved->size());
    }
  }
  if (const auto profile = if_possible([&] { return docx::extract_template_profile(input, "模板.docx"); }))
    results.push_back(*profile);
  if (const auto report = if_possible([&] { return docx::inspect_ooxml(input); })) results.push_back(report->reasons);
  if (const auto paragraphs = if_possible([&] { return docx::extract_paragraphs(input); }))
    results.push_back(paragraphs->plain_text);
  return results;
}

// The ids lead to the other parts in all_readers(): l and i to the relationships, numId 1 to the
// numbering. The second table row covers 1 + 2 = 3 columns although the grid has two, so the
// import meets a row that is too wide.
constexpr char kDocxBody[] = R"xml(<w:document xmlns:w="w" xmlns:r="r" xmlns:a="a" xmlns:m="m"><w:body>
<w:p><w:pPr><w:pStyle w:val="Title"/></w:pPr><w:r><w:t>标题</w:t></w:r></w:p>
<w:p><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr><w:ins w:author="A"><w:r><w:t>item</w:t></w:r></w:ins>
<w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:hyperlink r:id="l"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>
<w:p><w:r><w:drawing><a:blip r:embed="i"/></w:drawing></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></w:p>
<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/>
</w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/>
</w:tc><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
<w:p><w:r><w:t>参考文献</w:t></w:r></w:p><w:p><w:r><w:t>[1] A. Title.</w:t></w:r></w:p><w:sectPr><w:pgSz w:w="11906"/></w:sectPr>
</w:body></w:document>)xml";

/// A presentation package as the export's check reads it back.
Json read_pptx(std::string_view input) {
  const TempDir folder;
  const Path file = folder.path() / "deck.pptx";
  // The check takes a path, so the bytes have to be on disk first.
  write_bytes(file, input);
  const slides::PackageCounts counts = slides::inspect_pptx_package(file);
  return Json::array({counts.slide_count, counts.media_count, counts.omml_equation_count});
}

constexpr char kSlideXml[] = R"xml(<p:sld xmlns:p="p" xmlns:a="a" xmlns:m="m"><p:cSld><p:spTree><p:sp><p:txBody>
<a:p><a:r><a:t>标题</a:t></a:r></a:p></p:txBody></p:sp><a14:m xmlns:a14="a14"><m:oMathPara><m:oMath><m:r><m:t>x</m:t>
</m:r></m:oMath></m:oMathPara></a14:m></p:spTree></p:cSld></p:sld>)xml";

Json scan_of(const slides::SlideSvgScan& scan) {
  return Json::array({scan.broken_images, scan.remote_images, scan.raw_math, scan.kpi_numbers,
                      scan.complex_inline_formulas, scan.layout_signature});
}

/// One slide's SVG, its pictures looked up in an empty folder.
Json read_slide_svg(std::string_view input) {
  const TempDir deck;
  // The path only says where the slide would be; no file is written there. Relative pictures are
  // therefore looked up and not found.
  return scan_of(slides::scan_slide_svg(input, deck.path() / "svg_output/01.svg", deck.path()));
}

// Has a local and a remote picture, and formulas as an attribute, as raw text and as a placeholder
// group, so that each list of the scan has something to find.
constexpr char kSlideSvg[] = R"svg(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1280 720"
 width="1280" height="720"><rect width="1280" height="720" fill="#0b1220"/><g data-role="title"><text x="60" y="90"
 font-family="Noto Serif SC" font-weight="700" font-size="44">结果 &amp; 讨论</text></g><rect x="60" y="110" width="400"
 height="4" fill="#2563eb"/><image href="figures/a.png" x="0" y="0" width="10" height="10"/><image
 xlink:href="https://cdn.example/b.jpg"/><text x="60" y="200"><tspan font-size="64">98.5%</tspan><tspan
 fill="#888">准确率</tspan></text><g data-pptx-inline-formula="\frac{a}{b} = c"><text>a/b</text></g><text x="60"
 y="300">E = mc^2 and \alpha + \beta_1</text><g data-replace-with="formula"><path d="M0 0L1 1"/></g>
 <rect x="700" y="200" width="300" height="200" rx="12" fill="#ffffff"/><circle cx="5" cy="5" r="3"/></svg>)svg";

Json read_formula(std::string_view input) {
  Json segments = Json::array();
  for (const slides::MathSegment& segment : slides::latex_to_unicode_segments(input)) {
    // Callers may count on each segment having content, so an empty one ends the run.
    if (segment.content.empty()) throw std::logic_error("an empty segment");
    segments.push_back(Json::array({static_cast<int>(segment.kind), segment.content}));
  }
  return Json::array({segments, slides::flatten_script_text(input)});
}

constexpr char kFormula[] = R"tex(\mathbb{E}[x_i^{2}] = \frac{\sum_{k=1}^{n} \alpha_k}{\sqrt{n}} \to \infty,
\hat{y} \leq \mathrm{d}t \cdot 10^{-3} \quad \text{中文} \left( a \right) {{x}_{1}}^' \unknown)tex";

/// The canvas is read from the input's length, so that the checks at the edge of the canvas vary too.
Json read_svg_figure(std::string_view input) {
  // Between 100 and 999. A figure of 600 bytes gets a canvas of 700 by 525, and one more byte
  // makes it 701 wide, so small edits move the edge past the texts.
  const double side = 100.0 + static_cast<double>(input.size() % 900);
  return svg::diagnose_svg_layout(input, {.width = side, .height = side * 0.75});
}

// Sets font sizes in a style sheet, as a number, in points and in an inline style. In the scaled
// group, the texts at (0,0) and (2,2) land at (300,20) and (301,21), so they overlap.
constexpr char kSvgFigure[] =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 600 400">
<style>text{font-size:14px}</style><rect x="10" y="10" width="120" height="40"/><text x="20" y="35" font-size="18"
 text-anchor="start">A rather long label that spills</text><g transform="translate(300,20) scale(0.5)"><text x="0" y="0"
 font-size="9pt" text-anchor="middle">中间</text><text x="2" y="2" style="font-size: 12px">重叠</text></g><text x="590"
 y="390" text-anchor="end">edge</text><foreignObject width="50" height="20"><div>html</div></foreignObject></svg>)svg";

/// The install record that a pack's folder holds.
Json read_pack_manifest(std::string_view input) {
  const TempDir pack;
  write_bytes(pack.path() / "manifest.json", input);
  const auto manifest = packs::read_domain_pack_manifest(pack.path());
  // No manifest is a valid answer and gives null; an exception is a refusal.
  if (!manifest) return nullptr;
  return Json::array({manifest->pack_id, manifest->packages, manifest->installer_used, manifest->installed_at_ms});
}

// The time in milliseconds needs more than 32 bits, so a reader that narrows it would change it.
constexpr char kPackManifest[] = R"({"pack_id": "chem", "packages": ["rdkit==2024.9.4", "pubchempy"],
  "installer_used": "uv", "mirror_used": "https://mirrors.example/simple", "installed_at_ms": 1735430400000})";

/// The translator's output, arriving in pieces of a size that the input decides.
Json read_translator_records(std::string_view input) {
  Json messages = Json::array();
  // The reader calls back into messages, which therefore has to be declared before it and outlive
  // it.
  translation::RecordReader reader([&](const std::string& message) { messages.push_back(message); });
  // Between 1 and 61 bytes: 150 bytes give pieces of 29, the sixth of which has only 5. Records
  // are thus split at places that change with the length.
  const size_t piece_size = input.size() % 61 + 1;
  for (size_t at = 0; at < input.size(); at += piece_size) reader.feed(input.substr(at, piece_size));
  return Json::array({messages, reader.ready(), reader.error().value_or("")});
}

// Includes the same progress with and without a percent sign, a stage that is unknown, a value
// that is no number, a line that is no record, and both kinds of line end.
constexpr char kTranslatorRecords[] =
    "orvanta:ready\nloading\norvanta:progress:layout:12.5\r\norvanta:progress:translate:40%\n"
    "orvanta:progress:translate:40\norvanta:progress:unknown:1\norvanta:progress:render:abc\n"
    "orvanta:progress:terms:100\norvanta:error-auth\n";

}  // namespace

/// A request as the page sends it, through the reader and back, and each string through base64 and back: what the
/// writer makes of a value must read as the same value, and strict base64 has one text for each content.
Json read_json(std::string_view input) {
  // Both parses in this function use the same option, so the two values are comparable.
  const Json value = Json::parse(input, {.pack_bytes = true});
  if (Json::parse(value.dump(), {.pack_bytes = true}) != value) fail("the written JSON reads as another value");
  for (const auto& [key, member] : value.members()) {
    if (!member.is_string()) continue;
    // Most texts are no base64; a refusal just passes over the member.
    if (const auto bytes = if_possible([&] { return base64_decode(member.text()); })) {
      if (base64_encode(*bytes) != member.text()) fail("base64 of {} does not read back", key);
    }
  }
  return value;
}

// Has characters both written out and escaped, among them a surrogate pair that stands for a
// single character, along with a long base64 text and an array of small numbers.
constexpr char kJsonRequest[] =
    R"({"doc":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"论文 \"引号\" \u00e9\ud83d\ude00"}]}]},)"
    R"("originalDocxBase64":"UEsDBBQAAAAIAAAAIQBkb2N1bWVudCBib2R5IHRoYXQgaXMgbG9uZyBlbm91Z2ggZm9yIHRoZSB3aWRlIHN0ZXBzIG9mIHRoZSBkZWNvZGVy",)"
    R"("bytes":[1,2,3],"n":-1.5e3,"ok":true,"none":null})";

// A name is both the argument on the command line and the file name of the last input, so it must
// be unique and fit for a path. Each reader needs at least one sample, as the mutator cannot pick
// from an empty list. Mind the names: "word" runs the import of whole documents, while "docx" runs
// the check of templates.
std::vector<Reader> all_readers() {
  return {
      {"bibtex", read_bibtex, {kBibtex, kBiblatex}},
      {"tagged", read_tagged, {kRis, kEndNote}},
      {"tex", read_tex, {kTex, kAux}},
      {"log", read_log, {kLog}},
      {"xml", read_xml, {kPubMed, kJats}},
      {"html", read_html, {kHtml}},
      {"events", read_event_stream, {kEventStream, kStreamError}},
      {"http", read_request, {kRequest}},
      {"images", read_image_answer, {kChatText, kModelList, kArtist}},
      {"ooxml", read_ooxml, {kOoxml}},
      {"word",
       read_docx,
       {archive_of(
           {{"word/document.xml", kDocxBody},
            {"word/numbering.xml", R"(<w:numbering><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0">)"
                                   R"(<w:numFmt w:val="decimal"/></w:lvl></w:abstractNum><w:num w:numId="1">)"
                                   R"(<w:abstractNumId w:val="0"/></w:num></w:numbering>)"},
            {"word/_rels/document.xml.rels", R"(<Relationships><Relationship Id="i" Target="media/a.png"/>)"
                                             R"(<Relationship Id="l" Target="https://example.org/"/></Relationships>)"},
            {"word/media/a.png", "PNG"},
            {"word/comments.xml", "<w:comments><w:comment/></w:comments>"},
            {"word/styles.xml",
             R"(<w:styles><w:style w:styleId="Normal"><w:pPr><w:spacing w:line="360"/>)"
             R"(<w:ind w:firstLine="420"/></w:pPr><w:rPr><w:rFonts w:eastAsia="宋体"/><w:sz w:val="21"/>)"
             R"(</w:rPr></w:style><w:style><w:name w:val="heading 1"/></w:style></w:styles>)"}})}},
      {"archive",
       read_archive,
       {archive_of({{"论文/main.tex", kTex}, {"a/", ""}, {"__MACOSX/b", "b"}}), archive_of({{"a/../../b.tex", kTex}})}},
      {"docx",
       read_word_template,
       {archive_of({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}})}},
      {"pptx",
       read_pptx,
       {archive_of({{"[Content_Types].xml", "<Types/>"},
                    {"ppt/slides/slide1.xml", kSlideXml},
                    {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"},
                    {"ppt/media/image1.png", "PNG"}})}},
      {"json", read_json, {kJsonRequest}},
      {"slide-svg", read_slide_svg, {kSlideSvg}},
      {"formula", read_formula, {kFormula}},
      {"svg-figure", read_svg_figure, {kSvgFigure}},
      {"pack-manifest", read_pack_manifest, {kPackManifest}},
      {"translator", read_translator_records, {kTranslatorRecords}},
  };
}

}  // namespace orvanta::fuzz
