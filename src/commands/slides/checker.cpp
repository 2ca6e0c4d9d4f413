/*
 * Runs the Python quality checker and formula pre-compiler over a deck, and counts its notes and
 * what a finished .pptx contains. For the quality check, the argument list names a JSON report
 * inside the deck; the old report is deleted, the script runs, and the new report is turned into
 * findings. Both scripts go through run_script with a time limit, but they treat trouble
 * differently: a failed check throws, while a failed pre-compilation comes back as remarks, so a
 * deck can go on without it.
 */
#include "commands/slides/checker.h"

#include <chrono>

#include "base/files.h"
#include "base/text.h"
#include "base/xml.h"
#include "base/zip.h"
#include "commands/slides/deck.h"
#include "commands/slides/runtime.h"
#include "platform/folders.h"
#include "shell/resources.h"

namespace orvanta::slides {
namespace {

using namespace std::chrono_literals;

// Takes the result of find() directly: a null pointer or a value that is no array gives an empty
// list. Texts are trimmed, and blank ones are dropped.
std::vector<std::string> messages_of(const Json* items) {
  std::vector<std::string> messages;
  if (!items || !items->is_array()) return messages;
  for (const Json& item : items->items()) {
    // An element may be the message itself or an object that carries it under "message"; any other
    // shape is passed over.
    const Json* message = item.is_object() ? item.find("message") : &item;
    if (!message || !message->is_string()) continue;
    if (std::string text = trimmed(message->text()); !text.empty()) messages.push_back(std::move(text));
  }
  return messages;
}

// Follows the steps one object at a time. A missing step, a step into something that is no object,
// or a final value that does not read as an unsigned number gives 0, so a report without the
// section counts as having none.
uint64_t count_at(const Json& report, std::initializer_list<std::string_view> steps) {
  const Json* at = &report;
  for (const std::string_view step : steps) {
    at = at->is_object() ? at->find(step) : nullptr;
    if (!at) return 0;
  }
  return at->as_uint().value_or(0);
}

// The issues are an object of arrays, one per group. The group names do not reach the findings;
// they only settle the order.
void read_project_issues(const Json& issues, CheckerFindings& findings) {
  if (!issues.is_object()) return;
  std::vector<const Json::Member*> members;
  for (const Json::Member& member : issues.members()) members.push_back(&member);
  // Sorting by group name makes the order of the findings independent of the order of the members
  // in the report. Within a group the report's order stays.
  std::ranges::sort(members, {}, [](const Json::Member* member) { return member->first; });
  for (const Json::Member* member : members) {
    if (!member->second.is_array()) continue;
    for (const Json& item : member->second.items()) {
      if (!item.is_object()) continue;
      const Json* message = item.find("message");
      const std::string text = message && message->is_string() ? trimmed(message->text()) : "";
      if (text.empty()) continue;
      const Json* severity = item.find("severity");
      // Only "error", in any letter case, makes an error; an absent or different severity makes a
      // warning.
      const bool error = severity && severity->is_string() && equals_ignore_ascii_case(severity->text(), "error");
      (error ? findings.errors : findings.warnings).push_back(text);
    }
  }
}

void read_files(const Json& files, CheckerFindings& findings) {
  if (!files.is_array()) return;
  for (const Json& element : files.items()) {
    const Json* file = element.is_object() ? element.find("file") : nullptr;
    if (!file || !file->is_string()) continue;
    // Backslashes become slashes first, so that "svg_output\P01.svg" also gives the name
    // "P01.svg". The maps are keyed by that bare name, so if two reported files share one, the
    // later non-empty list replaces the earlier.
    const std::string name = Path(replace_all(file->text(), "\\", "/")).filename().native();
    if (name.empty()) continue;
    std::vector<std::string> errors = messages_of(element.find("errors"));
    // The flat list keeps the path as the report spells it, not the bare name. It has to be filled
    // before the next statement moves the errors away.
    for (const std::string& error : errors) findings.error_lines.emplace_back(file->text(), error);
    if (!errors.empty()) findings.file_errors[name] = std::move(errors);
    if (auto warnings = messages_of(element.find("warnings")); !warnings.empty()) {
      findings.file_warnings[name] = std::move(warnings);
    }
  }
}

// A cheap text test that leans towards yes: a single "_", "^", "\" or "$" anywhere in the file is
// enough, so an id such as "title_1" already makes the slide a candidate. A false yes only hands
// the compiler one more slide.
bool is_formula_candidate(std::string_view text) {
  if ((contains(text, "data-pptx-replace-with") && contains(text, "formula")) ||
      contains(text, "data-pptx-inline-formula") || contains(text, "<ns0:") || contains(text, "xmlns:ns0")) {
    return true;
  }
  return text.find_first_of("_^\\$") != std::string_view::npos;
}

/// The compiler the program carries, written where the user's data lives; the copy is replaced when it differs.
Path formula_script() {
  // Without a data folder the script goes below the system's temporary folder. A copy that is
  // absent or cannot be read counts as different and is written anew; failures on the way throw,
  // and precompile_formulas turns them into a remark.
  const std::string_view script = resource("skills/ppt-master/scripts/ppt_formula_compiler.py");
  const auto data = if_possible(app_data_dir);
  const Path folder = data ? *data / "scripts" : system_temp_dir() / "orvanta/scripts";
  try {
    create_dirs(folder);
  } catch (const std::exception& reason) {
    fail("创建内置公式编译脚本目录失败: {}", reason.what());
  }
  const Path path = folder / "ppt_formula_compiler.py";
  if (const auto present = if_possible([&] { return read_bytes(path); }); present && *present == script) return path;
  try {
    write_bytes(path, script);
  } catch (const std::exception& reason) {
    fail("写入 ppt_formula_compiler.py 失败: {}", reason.what());
  }
  return path;
}

}  // namespace

std::vector<std::string> checker_arguments(const Path& skill, const Path& deck, std::string_view folder) {
  const bool roundtrip = is_roundtrip_deck(deck);
  // A roundtrip deck, or one with its slides in svg_output, is passed as the deck folder itself;
  // for other folders the slide folder is the target, so "slides" gives deck/slides.
  const Path target = roundtrip || folder == "svg_output" ? deck : deck / folder;
  std::vector<std::string> args{(skill / "scripts/svg_quality_checker.py").native(), target.native()};
  if (roundtrip) {
    args.push_back("--roundtrip");
  } else {
    // A deck without spec_lock.md is checked with the quick-generate flag; the roundtrip branch
    // takes neither this flag nor the stage arguments.
    if (!is_file(deck / "spec_lock.md")) args.push_back("--quick-generate");
    for (const char* arg : {"--canonical-authoring", "--stage", "final"}) args.push_back(arg);
  }
  for (const char* arg : {"--json", "--json-output"}) args.push_back(arg);
  // run_quality_checker clears and reads this same path, so the two must change together.
  args.push_back((deck / "validation/svg_quality_report.json").native());
  return args;
}

// Sections are read independently: one that is missing or has the wrong shape leaves its part of
// the findings empty or 0 and does not stop the others.
CheckerFindings read_checker_report(const Json& report) {
  CheckerFindings findings;
  if (!report.is_object()) return findings;
  findings.blocking_count = count_at(report, {"categories", "blocking", "count"});
  findings.formula_count = count_at(report, {"carrier_receipt", "native_objects", "formulas"});
  if (const Json* issues = report.find("project_issues")) read_project_issues(*issues, findings);
  if (const Json* files = report.find("files")) read_files(*files, findings);
  return findings;
}

CheckerFindings run_quality_checker(const std::string& python, const Path& skill, const Path& deck,
                                    std::string_view folder) {
  const Path report = deck / "validation/svg_quality_report.json";
  if_possible([&] { create_dirs(report.parent_path()); });
  // A report left by an earlier run must never pass for this one's.
  if_possible([&] { remove_file(report); });
  const ScriptRun run = run_script(python, checker_arguments(skill, deck, folder), 180s);
  if (!run.started) fail("启动 svg_quality_checker.py 失败: {}", run.start_error);
  if (run.result.timed_out) {
    // A script stopped halfway may have left an incomplete report, which must not stay behind for
    // a later reader.
    if_possible([&] { remove_file(report); });
    // The number in the message is written apart from the 180s limit passed to run_script; change
    // both together.
    fail("学术演示 SVG 质检超时 (>{}s)", 180);
  }
  const auto text = if_possible([&] { return read_text(report); });
  std::optional<Json> parsed = text ? Json::try_parse(*text) : std::nullopt;
  // A failing exit code alone is no failure here: if the report parsed as an object, its findings
  // are returned. Only a failing exit without such a report throws.
  if (!run.result.success() && (!parsed || !parsed->is_object())) {
    fail("学术演示 SVG 质检执行失败: {}", script_detail(run.result));
  }
  return parsed ? read_checker_report(*parsed) : CheckerFindings{};
}

std::vector<std::string> precompile_formulas(const std::string& python, const Path& skill, const Path& deck,
                                             const std::vector<Path>& slides) {
  std::vector<std::string> names;
  for (const Path& slide : slides) {
    const auto text = if_possible([&] { return read_bytes(slide); });
    // A slide that cannot be read, or whose name is not valid UTF-8, is left out without a remark.
    if (text && is_formula_candidate(*text) && is_valid_utf8(slide.filename().native())) {
      names.push_back(slide.filename().native());
    }
  }
  // With no candidate, neither the script file is written nor Python started.
  if (names.empty()) return {};
  Path script;
  try {
    script = formula_script();
  } catch (const Error& reason) {
    return {reason.what()};
  }
  std::vector<std::string> args{script.native(), deck.native(), "--ppt-master-scripts", (skill / "scripts").native(),
                                "--slides"};
  args.insert(args.end(), names.begin(), names.end());
  const ScriptRun run = run_script(python, std::move(args), 60s);
  if (!run.started) return {fmt::format("启动公式矢量预编译器失败: {}", run.start_error)};
  if (run.result.timed_out) return {"公式矢量预编译超时 (>60s)，保留原有回退"};
  if (!run.result.success()) {
    const std::string detail = trimmed(to_valid_utf8(run.result.err));
    // A failing exit with nothing on the error stream yields no remark.
    if (detail.empty()) return {};
    return {fmt::format("公式矢量预编译提示: {}", detail)};
  }
  // The whole standard output has to be one JSON object; if it does not parse as that, no warnings
  // are returned.
  const auto summary = Json::try_parse(trim(to_valid_utf8(run.result.out)));
  std::vector<std::string> warnings;
  if (!summary || !summary->is_object()) return warnings;
  if (const Json* items = summary->find("warnings"); items && items->is_array()) {
    for (const Json& item : items->items()) {
      if (item.is_string()) warnings.push_back(item.text());
    }
  }
  return warnings;
}

uint64_t count_slide_notes(const Path& deck) {
  uint64_t count = 0;
  const Path notes = deck / "notes";
  std::vector<DirEntry> entries;
  if_possible([&] { entries = list_dir(notes); });
  for (const DirEntry& entry : entries) {
    const std::string lowered = ascii_lower(entry.name);
    // The names are compared in lower case, so "Total.MD" is left out as well. The length test
    // drops a file called just ".md". A missing notes folder gives 0.
    if (lowered.ends_with(".md") && lowered.size() > 3 && lowered != "total.md" && is_file(notes / entry.name)) {
      ++count;
    }
  }
  return count;
}

PackageCounts inspect_pptx_package(const Path& pptx) {
  PackageCounts counts;
  const std::string bytes = read_bytes(pptx);
  counts.size_bytes = bytes.size();
  const ZipReader archive(bytes);
  for (size_t index = 0; index < archive.size(); ++index) {
    const ZipEntry entry = archive.entry(index);
    // Testing both ends of the name keeps the relationship parts out:
    // "ppt/slides/_rels/slide1.xml.rels" fails the prefix as well as the suffix.
    if (entry.name.starts_with("ppt/slides/slide") && entry.name.ends_with(".xml")) {
      ++counts.slide_count;
      std::string xml;
      archive.read(index, [&](std::string_view piece) { xml += piece; });
      XmlReader reader(xml);
      while (const auto event = reader.next()) {
        const bool tag = event->kind == XmlEvent::Kind::start || event->kind == XmlEvent::Kind::empty;
        // Counting start and empty tags but not end tags counts an equation once. The name must
        // match in full, so an enclosing "m:oMathPara" is not counted.
        if (tag && event->name == "m:oMath") ++counts.omml_equation_count;
      }
    } else if (entry.name.starts_with("ppt/media/")) {
      ++counts.media_count;
    }
  }
  return counts;
}

}  // namespace orvanta::slides
