/*
 * Runs the PDF translation commands of a test app against a shell script in place of uvx and a
 * stub Python package, so neither the real translator nor a model takes part. The command starts
 * the script, the script starts Python with the stub on its path, and what comes back ends up as
 * progress events and a cached PDF. Environment variables steer the stub, and its note files tell
 * the tests what it saw. Cached files are named by the hash of the source bytes. The last test
 * feeds the record reader directly, without a process.
 */
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "commands/library/store/database.h"
#include "commands/llm/config.h"
#include "commands/translation/translator.h"
#include "platform/process_tree.h"
#include "support/keyring.h"
#include "support/papers.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A distinctive value, so that finding it in a process's command line or environment can only mean
// a leak.
constexpr std::string_view kKey = "zlm_k3y-that-stays-on-stdin";

/// The translator's package as far as the embedded script uses it. STUB_MODE picks what it does; what it saw and
/// which processes it ran go to STUB_NOTES.
constexpr std::string_view kStubConfig = R"(
class _Settings:
    def __init__(self, **fields):
        self.__dict__.update(fields)

OpenAISettings = PDFSettings = SettingsModel = TranslationSettings = _Settings
)";

// The updates 42.7 and 42.2 both come out as 42%, which must give one message, and 130 must come
// out as 100%. In slow mode the grandchild's note is written last, so once it is there the other
// two process ids are there as well.
constexpr std::string_view kStubHighLevel = R"(
import asyncio, json, os, shutil, subprocess, types

NOTES = os.environ["STUB_NOTES"]

def note(name, text):
    with open(os.path.join(NOTES, name), "w") as file:
        file.write(str(text))

async def do_translate_async_stream(settings, source):
    note("python", os.getpid())
    engine = settings.translate_engine_settings
    note("credentials", json.dumps([engine.openai_base_url, engine.openai_api_key, engine.openai_model]))
    mode = os.environ.get("STUB_MODE", "ok")
    if mode == "slow":
        note("grandchild", subprocess.Popen(["sleep", "300"]).pid)
        await asyncio.sleep(300)
    if mode == "auth":
        yield {"type": "error", "error": "Error code: 401 - invalid key", "details": ""}
        return
    yield {"type": "progress_start", "stage": "Automatic Term Extraction", "overall_progress": 0}
    yield {"type": "progress_update", "stage": "Translate Paragraphs", "overall_progress": 42.7}
    yield {"type": "progress_update", "stage": "Translate Paragraphs", "overall_progress": 42.2}
    yield {"type": "progress_end", "stage": "Save PDF", "overall_progress": 130}
    output = os.path.join(settings.translation.output, "source.zh.mono.pdf")
    shutil.copyfile(source, output)
    yield {"type": "finish", "translate_result": types.SimpleNamespace(mono_pdf_path=output)}
)";

/// Checks the command line, then runs the embedded script with the stand-in package, the way uv would run it in the
/// package's own environment.
constexpr std::string_view kStandInUvx = R"(#!/bin/sh
echo $$ > "$STUB_NOTES/uvx"
[ "$1 $2 $3 $4 $5 $6 $7 $8 $9" = "--quiet --no-config --python 3.12 --from pdf2zh-next==2.10.2 python -I -X" ] || exit 9
shift 9
PYTHONPATH="$STUB_PACKAGE" python3 -X "$@"
)";

// The stub copies its source, so a finished translation has exactly these bytes.
constexpr std::string_view kPdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n\n";

class Translation : public testing::Test {
 protected:
  Translation() {
    use_empty_keyring();
    llm::store_llm_api_key(std::string(kKey));
    put_file(package_.path() / "pdf2zh_next/__init__.py");
    put_file(package_.path() / "pdf2zh_next/config.py", kStubConfig);
    put_file(package_.path() / "pdf2zh_next/high_level.py", kStubHighLevel);
    programs_.add("uvx", kStandInUvx);
    paper_ = app.call("library_import_pdf", {{"sourcePath", chosen("paper.pdf", kPdf)}})["id"].text();
  }

  /// A PDF that the user chose in the dialog.
  Path chosen(const std::string& name, std::string_view content) {
    // The file lies outside the library, so its path is allowed explicitly, as the dialog would
    // do.
    const Path file = put_file(app.home() / name, content);
    app.app().fs_scope().allow_file(file);
    return file;
  }

  Json translate(const std::string& request_id = "r1") {
    return app.call("library_translate_pdf", {{"paperId", paper_}, {"requestId", request_id}});
  }
  std::string translate_error(const std::string& request_id = "r1") {
    return app.error("library_translate_pdf", {{"paperId", paper_}, {"requestId", request_id}});
  }
  // Holds the messages since the events were last cleared, in order, across all requests.
  std::vector<std::string> messages() {
    std::vector<std::string> seen;
    for (const Json& event : app.events().named("library-pdf-translation-progress"))
      seen.push_back(event["message"].text());
    return seen;
  }
  Path cache_dir() { return library::library_paths().pdfs / "translated-zh-pdf2zh-next-2.10.2"; }
  // Gives nothing while the note is missing or has no number yet, so tests can poll it.
  std::optional<int> noted_pid(std::string_view name) {
    return if_possible([&] { return parse_number<int>(trim(read_text(notes_.path() / name))).value(); });
  }

  TempDir package_{"orvanta-translator-"};
  TempDir notes_{"orvanta-notes-"};
  ScopedEnv package_env_{"STUB_PACKAGE", package_.path().native()};
  ScopedEnv notes_env_{"STUB_NOTES", notes_.path().native()};
  // A loopback address, for which no key is required; the stub only notes it and never connects.
  ScopedEnv gateway_{"NERITH_GATEWAY_URL", "http://127.0.0.1:9/v1"};
  StandInPrograms programs_;
  TestApp app;
  std::string paper_;
};

TEST_F(Translation, TranslatesOnceAndThenServesTheCache) {
  EXPECT_EQ(app.call("library_get_translated_pdf", {{"paperId", paper_}}), nullptr);
  EXPECT_FALSE(path_exists(cache_dir())) << "a look-up creates nothing";

  const std::string path = translate().text();

  // The 42% message appears once although the stub reports that stage twice, since equal messages
  // in a row are dropped.
  EXPECT_THAT(messages(), ElementsAre("正在读取原始 PDF…", "正在启动 PDF 翻译引擎，首次运行可能需要安装组件…",
                                      "正在加载版式模型和中文字体，首次运行可能需要下载…", "正在识别术语 0%",
                                      "正在翻译正文 42%", "正在排版并生成中文 PDF 100%"));
  EXPECT_EQ(Path(path).parent_path(), cache_dir());
  EXPECT_EQ(Path(path).filename(), sha256_hex(kPdf) + ".pdf");
  EXPECT_EQ(read_text(path), kPdf);
  EXPECT_EQ(Json::parse(read_text(notes_.path() / "credentials")),
            Json::array({"http://127.0.0.1:9/v1", kKey, llm::kDefaultChatModel}));
  EXPECT_THAT(list_dir(cache_dir()), testing::SizeIs(1)) << "no work folder is left";
  EXPECT_EQ(app.call("library_get_translated_pdf", {{"paperId", paper_}}), path);

  const Json twin = app.call("library_import_pdf", {{"sourcePath", chosen("twin.pdf", kPdf)}});
  EXPECT_EQ(app.call("library_get_translated_pdf", {{"paperId", twin["id"]}}), path)
      << "the same bytes, one translation";
  // Other bytes mean another hash, so the new attachment has no translation although the paper is
  // the same.
  const std::string changed = std::string(kPdf) + "%%EOF\n";
  app.call("library_attach_pdf", {{"paperId", twin["id"]}, {"sourcePath", chosen("v2.pdf", changed)}});
  EXPECT_EQ(app.call("library_get_translated_pdf", {{"paperId", twin["id"]}}), nullptr);

  // Without the old note, a new one could only come from a newly started process.
  remove_file(notes_.path() / "uvx");
  llm::delete_llm_api_key();
  app.events().clear();
  EXPECT_EQ(translate("r2"), path) << "a hit reads no settings";
  EXPECT_FALSE(noted_pid("uvx")) << "and starts no process";
  EXPECT_THAT(messages(), ElementsAre("正在读取原始 PDF…"));
}

TEST_F(Translation, TheUsersOwnUvxComesFirst) {
  put_script(app.home() / ".local/bin/uvx", "echo own > \"$STUB_NOTES/own\"\n" + std::string(kStandInUvx));
  EXPECT_FALSE(translate().is_null());
  EXPECT_TRUE(is_file(notes_.path() / "own"));
}

TEST_F(Translation, CancellingKillsTheWholeTreeAndTheKeyIsOnlyOnStdin) {
  const ScopedEnv slow("STUB_MODE", "slow");
  auto running = app.start("library_translate_pdf", {{"paperId", paper_}, {"requestId", "slow"}});
  ASSERT_TRUE(eventually([&] { return noted_pid("grandchild").has_value(); }));
  // The shell does not replace itself with Python, so this is a chain of three separate processes:
  // shell, Python and sleep.
  const std::vector<int> tree = {*noted_pid("uvx"), *noted_pid("python"), *noted_pid("grandchild")};
  for (const int pid : tree) {
    for (const char* file : {"cmdline", "environ"}) {
      EXPECT_THAT(read_bytes(fmt::format("/proc/{}/{}", pid, file)), testing::Not(HasSubstr(kKey))) << pid << file;
    }
  }
  // A different request id does not help: the running translation holds the paper.
  EXPECT_EQ(translate_error("other"), "这篇论文已有 PDF 翻译在进行。");

  EXPECT_EQ(app.call("library_cancel_pdf_translation", {{"requestId", "slow"}}), nullptr);
  try {
    running.get();
    ADD_FAILURE() << "the translation went on";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "PDF 翻译已取消");
  }
  // Checked without polling, because the command may answer only after the whole tree has ended.
  for (const int pid : tree) EXPECT_FALSE(is_process_running(pid)) << pid;
  EXPECT_THAT(list_dir(cache_dir()), testing::IsEmpty());
}

TEST_F(Translation, ShutdownEndsARunningTranslator) {
  const ScopedEnv slow("STUB_MODE", "slow");
  auto running = app.start("library_translate_pdf", {{"paperId", paper_}, {"requestId", "slow"}});
  ASSERT_TRUE(eventually([&] { return noted_pid("grandchild").has_value(); }));
  app.core().shut_down();
  EXPECT_TRUE(eventually([&] { return !is_process_running(*noted_pid("grandchild")); }));
  // Only that the call returns is checked, not whether it returns a path or an error; a caller
  // must not hang after shutdown.
  EXPECT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// An id has 1 to 128 characters. A cancel may arrive before its translation, so it is kept until a
// request with that id comes and uses it up.
TEST_F(Translation, RequestIdsAndEarlyCancels) {
  const std::string longest(128, 'x');
  for (const std::string& bad : {std::string(), std::string(129, 'x')}) {
    EXPECT_EQ(translate_error(bad), "PDF 翻译请求标识无效。");
    EXPECT_EQ(app.error("library_cancel_pdf_translation", {{"requestId", bad}}), "PDF 翻译请求标识无效。");
  }
  // The same id sent twice counts as one pending cancel: the first translation is cancelled and
  // the second goes through.
  app.call("library_cancel_pdf_translation", {{"requestId", longest}});
  app.call("library_cancel_pdf_translation", {{"requestId", longest}});
  EXPECT_EQ(translate_error(longest), "PDF 翻译已取消");
  EXPECT_FALSE(translate(longest).is_null()) << "the pending cancel was used up once";

  // The loop sends c0 to c128, which is 129 ids, while 128 are kept, so c0 drops out and c1 is now
  // the oldest. The PDF is already cached by then, so a pending cancel also wins over a cache hit.
  for (int i = 0; i <= 128; ++i) app.call("library_cancel_pdf_translation", {{"requestId", fmt::format("c{}", i)}});
  EXPECT_FALSE(translate("c0").is_null()) << "the oldest of 129 pending cancels is forgotten";
  EXPECT_EQ(translate_error("c1"), "PDF 翻译已取消");
}

TEST_F(Translation, FailuresLeaveNothingBehind) {
  {
    const ScopedEnv auth("STUB_MODE", "auth");
    EXPECT_EQ(translate_error(), "翻译服务拒绝了 API Key，请检查云端 API 设置。");
  }
  EXPECT_THAT(list_dir(cache_dir()), testing::IsEmpty());
  {
    // Python then finds no package to import, which must be told apart from a refusal by the
    // translation service.
    const ScopedEnv no_package("STUB_PACKAGE", "/nonexistent");
    EXPECT_EQ(translate_error(), "无法加载 PDF 翻译组件，请检查网络后重试。");
  }
  llm::delete_llm_api_key();
  {
    // Ends with its block, so the translation after it sees the loopback gateway again.
    const ScopedEnv remote("NERITH_GATEWAY_URL", "https://gateway.invalid/v1");
    EXPECT_EQ(translate_error(), "尚未配置 API Key，请先打开云端 API 设置。");
  }
  EXPECT_FALSE(translate().is_null()) << "a loopback gateway needs no key";

  const std::string other =
      app.call("library_upsert_paper", {{"paper", R"({"id": "none", "title": "no file", "authors": []})"_json}})["id"]
          .text();
  EXPECT_EQ(app.call("library_get_translated_pdf", {{"paperId", other}}), nullptr);
  EXPECT_EQ(app.error("library_translate_pdf", {{"paperId", other}, {"requestId", "n"}}),
            "请先为这篇论文绑定本地 PDF。");

  // The translation above filled the folder, and a link can only be made where nothing stands. A
  // cache folder that is a link is refused, so translations cannot be led outside the library.
  remove_tree(cache_dir());
  std::filesystem::create_directory_symlink(app.home(), cache_dir());
  EXPECT_EQ(app.error("library_get_translated_pdf", {{"paperId", paper_}}), "PDF 译稿缓存目录不可用。");
}

// An attachment must resolve to a PDF inside the library folder, with the extension in either
// case. The cache lies in that folder too but is excluded, so that a translation is not itself
// taken for a source.
TEST_F(Translation, OnlyPdfsOfTheLibraryAreTranslated) {
  const Path pdfs = library::library_paths().pdfs;
  put_file(pdfs / "UPPER.PDF", kPdf);
  put_file(pdfs / "notes.pdfx", kPdf);
  put_file(pdfs / "translated-zh-pdf2zh-next-2.10.2" / "old.pdf", kPdf);
  const std::pair<std::string, bool> attachments[] = {
      {"UPPER.PDF", true},
      {"notes.pdfx", false},
      {"../paper.pdf", false},
      {(app.home() / "paper.pdf").native(), false},
      {"translated-zh-pdf2zh-next-2.10.2/old.pdf", false},
  };
  for (const auto& [attachment, accepted] : attachments) {
    const Json paper =
        Json::object({{"id", attachment}, {"title", "t"}, {"authors", Json::array()}, {"pdf_path", attachment}});
    const std::string id = app.call("library_upsert_paper", {{"paper", paper}})["id"].text();
    // Null means that the path passed and no translation exists yet, whereas a refused path is an
    // error.
    if (accepted) {
      EXPECT_EQ(app.call("library_get_translated_pdf", {{"paperId", id}}), nullptr) << attachment;
    } else {
      EXPECT_EQ(app.error("library_get_translated_pdf", {{"paperId", id}}),
                "论文 PDF 必须位于应用管理的论文库中，请重新绑定附件。")
          << attachment;
    }
  }
}

TEST(TranslatorRecords, OnlyWholeShortRecordsCount) {
  std::vector<std::string> emitted;
  translation::RecordReader reader([&](const std::string& message) { emitted.push_back(message); });
  // A carriage return before the line end is ignored, the repeated 42 is dropped, and +43 is read
  // as 43.
  reader.feed("orvanta:progress:translate:42\r\norvanta:progress:translate:42\norvanta:progress:translate:+43\n");
  // Neither line counts as ready, because of the leading space in one and the extra word in the
  // other.
  reader.feed(" orvanta:ready\norvanta:ready now\n");
  for (const char* percent : {"300", "-1", "x", "", "+"})
    reader.feed(fmt::format("orvanta:progress:render:{}\n", percent));
  // 150 is lowered to 100, while the 300 above gives no message at all; typeset gives none either.
  reader.feed("orvanta:progress:render:150\norvanta:progress:typeset:5\n");
  // The first line has 146 characters and is dropped whole, and reading resumes properly at the
  // next one.
  reader.feed("orvanta:progress:layout:7" + std::string(120, ' ') + "x\norvanta:progress:layout:8\n");
  // An error record sets the error without emitting a message. The last record has no line end, so
  // it stays unfinished and its 1% is never reported.
  reader.feed("orvanta:error-service\norvanta:ready\norvanta:progress:terms:1");

  EXPECT_THAT(emitted, ElementsAre("正在翻译正文 42%", "正在翻译正文 43%", "正在排版并生成中文 PDF 100%",
                                   "正在分析 PDF 版式 8%", "正在加载版式模型和中文字体，首次运行可能需要下载…"));
  EXPECT_TRUE(reader.ready());
  EXPECT_EQ(reader.error(), "无法调用配置的翻译模型，请检查模型名称、API 地址及额度。");
}

}  // namespace
}  // namespace orvanta::test
