/*
 * Copies a paper's project into a staging folder inside the workspace, so that a template can be
 * applied while the original is only read. prepare_latex_format first settles the main file and
 * the template's folder, then constructs the copy, adds the template's support files and publishes
 * the result. The project must be copied before the support files, because existing files are kept
 * and the paper's own versions thus win.
 */
#include "commands/templates/formatting_copy.h"

#include "base/text.h"
#include "base/walk.h"
#include "commands/fs/path_guard.h"
#include "commands/latex/main_file.h"

namespace orvanta::templates {
namespace {

constexpr std::string_view kCopyPrefix = "formatted-";
constexpr size_t kNameDigits = 12;
constexpr uint64_t kMaxCopyBytes = 128 * 1024 * 1024;
constexpr size_t kAttachedTemplateDepth = 6;

constexpr std::string_view kSkippedFolders[] = {"target", "node_modules", "__pycache__"};
constexpr std::string_view kCopiedExtensions[] = {"tex", "bib", "bst", "sty", "cls",  "def", "cfg", "bbx", "cbx",
                                                  "lbx", "clo", "png", "jpg", "jpeg", "pdf", "eps", "svg", "tikz",
                                                  "pgf", "csv", "tsv", "dat", "txt",  "otf", "ttf", "bbl"};
// With their dots, because they are compared with the path's extension as it stands, case
// included; the list above is matched against a lower-case extension.
constexpr std::string_view kSupportExtensions[] = {".cls", ".sty", ".bst", ".bbx", ".cbx",
                                                   ".def", ".cfg", ".clo", ".lbx"};

bool is_left_out(const WalkEntry& entry) {
  if (entry.name.starts_with('.')) return true;
  // Leaving out earlier copies keeps them from nesting inside new ones. Only folders are meant: a
  // file named formatted-a.tex is still copied.
  return entry.kind == FileKind::directory &&
         (starts_with_any(entry.name, {kCopyPrefix, "template-"}) || is_one_of(entry.name, kSkippedFolders));
}

void copy_project_for_formatting(const Path& source_root, const Path& target, const Path& main_file) {
  // The PDF beside the main file with the same stem, paper.pdf for paper.tex, is left out, while
  // other PDFs are copied since they may be figures.
  const Path compiled_pdf = with_extension(main_file, "pdf");
  uint64_t total = 0;
  const auto copy_entry = [&](const WalkEntry& entry) {
    if (is_left_out(entry)) return WalkStep::skip_children;
    const bool is_wanted = entry.kind == FileKind::file && is_one_of(lower_extension(entry.path), kCopiedExtensions);
    if (!is_wanted || entry.path == compiled_pdf) return WalkStep::proceed;
    // Counted before copying, so the file that would break the limit is never copied.
    total += file_info(entry.path).size;
    if (total > kMaxCopyBytes) fail("论文副本超过 128 MB");
    create_dirs((target / entry.relative).parent_path());
    copy_regular_file(entry.path, target / entry.relative);
    return WalkStep::proceed;
  };
  // An unreadable folder must fail the walk, or the copy would lack files without notice.
  walk(source_root, copy_entry, {.fail_on_unreadable = true});
}

/// A main file in an earlier copy is copied from there, because the workspace's own tree leaves that copy out.
Path source_root_of(const Path& workspace, const Path& main_file) {
  // For formatted-x/main.tex the first part is formatted-x, which becomes the root. The folder
  // test keeps a file named formatted-x.tex at the top from being taken for a copy. The main file
  // must lie inside the workspace.
  const Path top = *relative_to(main_file, workspace)->begin();
  return top.native().starts_with(kCopyPrefix) && is_dir(workspace / top) ? workspace / top : workspace;
}

Path attached_template_folder(const Path& workspace, const std::string& template_file) {
  const Path file = fs::resolve_path_within_root(workspace / template_file, workspace);
  if (!is_file(file)) fail("模板参考文件不存在");
  return file.parent_path();
}

}  // namespace

FormattingCopy::FormattingCopy(const Path& root, const Path& source_root, const Path& main_file)
    : staging_(root), main_file_(relative_to(main_file, source_root).value()) {
  copy_project_for_formatting(source_root, path(), main_file);
  // The filters may have dropped the main file itself, for instance one inside a "target" folder.
  if (!is_file(path() / main_file_)) fail("无法复制当前稿件，请从原稿发起套版");
}

void FormattingCopy::copy_template_support_files(const Path& template_folder, size_t max_depth) const {
  // Support files land directly beside the main file, whatever their depth in the template. When
  // two share a name, the first one walked stays.
  const Path target = (path() / main_file_).parent_path();
  const auto copy_entry = [&](const WalkEntry& entry) {
    // A template at the top of the workspace has this copy below it.
    if (entry.path == path()) return WalkStep::skip_children;
    const bool is_wanted =
        entry.kind == FileKind::file && is_one_of(entry.path.extension().native(), kSupportExtensions);
    if (is_wanted && !path_exists(target / entry.name)) copy_regular_file(entry.path, target / entry.name);
    return WalkStep::proceed;
  };
  walk(template_folder, copy_entry, {.max_depth = max_depth, .fail_on_unreadable = true});
}

std::string FormattingCopy::publish() { return staging_.publish(kCopyPrefix, kNameDigits); }

std::string prepare_latex_format(const Path& workspace, const std::optional<std::string>& main_file,
                                 const std::optional<std::string>& template_file) {
  const auto main_path = latex::resolve_main_tex_file(workspace, main_file);
  if (!main_path) fail("当前工作区没有可套版的原稿");
  std::optional<Path> template_folder;
  // Resolved before the copy starts, so a missing reference file fails without any copying.
  if (template_file) template_folder = attached_template_folder(workspace, *template_file);

  FormattingCopy copy(workspace, source_root_of(workspace, *main_path), *main_path);
  if (template_folder) copy.copy_template_support_files(*template_folder, kAttachedTemplateDepth);
  // The published name followed by the main file's path inside the copy, in the form
  // formatted-…/main.tex.
  return copy.publish() + '/' + copy.main_file();
}

}  // namespace orvanta::templates
