// The page's side of the shell, through the channel that the window drives: the gate, plug-ins and both endpoints.
#include "shell/page_channel.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "base/url.h"
#include "shell/gate.h"
#include "shell/plugins/plugins.h"
#include "shell/web/front_end.h"
#include "support/test_app.h"

namespace orvanta::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// A Brotli stream of one uncompressed block.
std::string stored(std::string_view bytes) {
  // The length less one starts at bit 4, and bit 20 marks the block as uncompressed. For `code`
  // that is 3 << 4 | 1 << 20 = 0x100030, written as 30 00 10, lowest byte first. The final byte 3
  // is an empty last block. The length field has 16 bits, so the text must have 1 to 65536 bytes.
  const uint32_t header = (bytes.size() - 1) << 4 | 1 << 20;
  return std::string{char(header), char(header >> 8), char(header >> 16)}.append(bytes) + '\3';
}

FrontEndBundle small_bundle() {
  // These tables are static, so whatever the returned bundle refers to outlives the call. The map
  // also yields the files sorted by path.
  static const std::map<std::string, std::string> bodies = {
      {"/about.html", stored(fmt::format("<html><style nonce={0}><style nonce={0}>", kStyleNonceToken))},
      {"/assets/a_b.js", stored("script")},
      {"/broken.js", "not brotli"},
      {"/docs/index.html", stored("<html>docs")},
      {"/font.woff2", stored("wOF2")},
      {"/index.html", stored("<!doctype html>app")},
      {"/logo.svg", stored("<?xml?><svg/>")},
      {"/pdf.wasm", stored("code")},
  };
  static const auto files = [] {
    std::vector<EmbeddedFile> all;
    for (const auto& [key, body] : bodies) all.push_back({key, body});
    return all;
  }();
  static constexpr std::string_view kScripts[] = {"'sha256-file'"};
  static constexpr InlineScriptHash kInline[] = {{"/index.html", "'sha256-inline'"}};
  return {files, kScripts, kInline};
}

class Page : public testing::Test {
 protected:
  /// The reply as it crosses the bridge.
  std::string send(std::string_view url, std::string_view key, std::string_view command, Args args = {}) {
    // Waits for the answer, so a call that is never answered hangs the test. The message has three
    // lines: key, command and arguments. The first letter of a reply tells its kind: `j` for JSON,
    // `e` for an error and `b` for raw bytes kept for a later fetch.
    const auto reply = std::make_shared<std::promise<std::string>>();
    channel.call(url, fmt::format("{}\n{}\n{}", key, command, Json::object(std::move(args)).dump()),
                 [reply](std::string text) { reply->set_value(std::move(text)); });
    return reply->get_future().get();
  }

  std::string call(std::string_view command, Args args = {}) {
    return send("orvanta://localhost/index.html", key, command, std::move(args));
  }

  // The path is appended as written, so a test can pass its own escapes, query and fragment.
  WebResponse page(std::string_view path) { return channel.serve({fmt::format("{}{}", kBundleOrigin, path)}); }

  WebResponse asset(const Path& path, std::optional<std::string> range = {}) {
    return channel.serve({fmt::format("{}/{}", kAssetOrigin, percent_encode(path.native())), std::move(range)});
  }

  // Each member is built from those above it: the app opens the project, the channel takes the
  // app's commands, and the key is asked of the finished channel. Reordering them would use
  // members before they exist.
  TestApp app;
  Path root = app.open_project();
  PageChannel channel{app.app(), app.core().commands(), generate_context(small_bundle()), [] {}};
  std::string key = channel.bridge_settings()["key"].text();
};

TEST_F(Page, GateAdmitsOnlyTheOwnPageWithItsKey) {
  const Args args = {{"path", put_file(root / "a.txt", "x")}};
  EXPECT_EQ(call("read_file", args), R"(j"x")");
  EXPECT_EQ(send("orvanta://localhost/", "guess", "read_file", args), "eCommand read_file not allowed by ACL");
  // The right key does not help a foreign address. A host that merely begins with `localhost`, the
  // asset origin and an empty address are refused like any other.
  for (auto url : {"https://example.org/", "orvanta://localhost.example/", "orvanta://asset.localhost/a", ""}) {
    EXPECT_EQ(send(url, key, "read_file", args), "eCommand read_file not allowed by ACL") << url;
  }
  for (auto command : {"plugin:fs|remove", "plugin:shell|spawn", "plugin:window|close", "plugin:updater|check"}) {
    EXPECT_EQ(call(command), fmt::format("eCommand {} not allowed by ACL", command));
  }
  // The gate admits this command but no handler exists, so the error is a different one from a
  // refusal.
  EXPECT_EQ(call("plugin:tray|new"), "eCommand plugin:tray|new not found");
  EXPECT_THROW(check_front_end_call("plugin:dialog|open", "other", CallOrigin::local), Error);

  EXPECT_EQ(permitted_plugin_commands().size(), 137);
  CommandTable built;
  plugins::register_commands(built);
  // Every plug-in command that is registered must be permitted. The reverse need not hold, as
  // `plugin:tray|new` shows.
  EXPECT_THAT(built.names(), testing::IsSubsetOf(permitted_plugin_commands()));
}

TEST_F(Page, RawRepliesAreServedOnceAndEventsOnlyToListeners) {
  const std::string reply = call("plugin:fs|read_file", {{"path", put_file(root / "a.bin", "\xFF\x01")}});
  std::vector<std::string> pieces;
  // The wrong key is refused without using up the bytes. The first right key gets FF 01 as Base64,
  // `/wE=`, and the second finds nothing left. The pieces are read without waiting, so these
  // answers must arrive before `call` returns.
  for (const std::string& sent_key : {std::string("guess"), key, key}) {
    channel.call(kBundleOrigin, fmt::format("{}\nchannel|fetch\n{}", sent_key, strip_prefix(reply, "b2 ").value()),
                 [&](std::string piece) { pieces.push_back(piece); });
  }
  EXPECT_THAT(pieces, testing::ElementsAre(HasSubstr("not allowed"), "/wE=", ""));

  call("plugin:event|listen", {{"event", "wanted"}});
  for (auto event : {"wanted", "other", "wanted"}) app.app().emit(event, 1);
  EXPECT_EQ(channel.take_events(), R"([["wanted",1],["wanted",1]])");
  // Forgetting the page also ends its subscriptions, so the next event is not queued.
  channel.forget_page();
  app.app().emit("wanted", 2);
  EXPECT_EQ(channel.take_events(), "[]");
}

TEST_F(Page, FrontEndFallsBackToTheApplicationPage) {
  const std::string_view application = "<!doctype html>app";
  // An unknown path gets the application page with status 200, and so does an entry that cannot be
  // decompressed. `..` is not resolved, even where the result would exist. In the escaped path,
  // `%5C` is a backslash and `%5F` an underscore; with empty and `.` parts dropped and the query
  // cut off, it becomes `/assets/a_b.js`.
  const std::array<std::string_view, 3> cases[] = {
      {"", application, "text/html"},
      {"/index.html?x=1#top", application, "text/html"},
      {"/assets/missing.js", application, "text/html"},
      {"/broken.js", application, "text/html"},
      {"/docs/../assets/a_b.js", application, "text/html"},
      {"/docs/", "<html>docs", "text/html"},
      {"//assets%5C./a%5Fb.js?v=2", "script", "text/javascript"},
      {"/font.woff2", "wOF2", "application/font-woff"},
      {"/logo.svg", "<?xml?><svg/>", "image/svg+xml"},
      {"/pdf.wasm", "code", "application/wasm"},
  };
  for (const auto& [path, body, type] : cases) {
    const WebResponse response = page(path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, body) << path;
    EXPECT_EQ(response.content_type, type) << path;
    EXPECT_EQ(response.headers.contains("Content-Security-Policy"), type == "text/html") << path;
  }
  // Without files there is no page to fall back to.
  EXPECT_THROW(generate_context({}), Error);
}

TEST_F(Page, PolicyHoldsThePagesHashesAndFreshNonces) {
  // The fallback serves `/index.html`, so its policy carries the inline hash registered for that
  // page.
  const std::string policy = page("/unknown").headers.at("Content-Security-Policy");
  EXPECT_THAT(policy, HasSubstr("https://cdn.jsdelivr.net 'sha256-file' 'sha256-inline'; "));
  EXPECT_THAT(policy, HasSubstr("style-src 'self' 'unsafe-inline'; "));

  const WebResponse about = page("/about");
  // Splitting at the tag leaves each nonce at the start of a piece, followed by `>`, which is
  // trimmed off.
  const auto pieces = split(about.body, "<style nonce=");
  const auto first = trim_end(pieces.at(1), ">"), second = trim_end(pieces.at(2), ">");
  EXPECT_NE(first, second);
  // `/about` is answered with `/about.html`, which has its own nonces but no claim to the inline
  // hash of `/index.html`.
  EXPECT_THAT(about.headers.at("Content-Security-Policy"),
              testing::AllOf(HasSubstr(fmt::format("'unsafe-inline' 'nonce-{}' 'nonce-{}'", first, second)),
                             Not(HasSubstr("sha256-inline"))));
  // Nonces are made for each response, so the same page differs between two requests.
  EXPECT_NE(page("/about").body, about.body);
}

TEST_F(Page, ThePagesTextCarriesItsPolicyFirstInItsHead) {
  // The index page of the small bundle has no head to put the policy in, so there is no text.
  const auto headless = front_end_page_text(channel.context());
  EXPECT_FALSE(headless);

  const std::string stored_page = stored(R"(<!doctype html><html><head><script src="/a.js"></script></head></html>)");
  const EmbeddedFile files[] = {{"/index.html", stored_page}};
  const auto text = front_end_page_text(generate_context({files, {}, {}})).value();
  // The policy has to stand before the first script, because a policy in a meta element does not
  // cover what precedes it.
  const auto [before, after] = split_once(text, R"(<script src="/a.js">)").value();
  EXPECT_THAT(before, StartsWith(R"(<!doctype html><html><head><meta http-equiv="Content-Security-Policy" content=")"));
  // Quotes are escaped because the policy becomes the value of an attribute.
  EXPECT_THAT(before, HasSubstr("default-src &apos;self&apos;; "));
  EXPECT_EQ(after, "</script></head></html>");
}

TEST_F(Page, ScopesHoldAgainstEveryKindOfLink) {
  const Path secret = put_file(app.home() / "private/key.txt", "secret");
  std::filesystem::create_symlink(secret, root / "file-link");
  std::filesystem::create_symlink(secret.parent_path(), root / "folder-link");
  // The target does not exist yet, so a write that followed this link would create it outside the
  // project.
  std::filesystem::create_symlink(app.home() / "private/new.txt", root / "dangling");
  std::filesystem::create_symlink(put_file(root / "a.txt", "x"), root / "inner-link");
  // Links are judged by where they lead. The other entries fail as text: one contains `..`, one is
  // relative, and the last begins with the root's characters but names a sibling folder.
  for (const Path& path : {secret, root / "file-link", root / "folder-link/key.txt", root / "folder-link/new.txt",
                           root / "dangling", root / "../project/a.txt", Path("a.txt"), Path(root.native() + "2/a")}) {
    EXPECT_EQ(asset(path).status, 403) << path;
    EXPECT_THAT(call("plugin:fs|write_text_file", {{"path", path}, {"data", "!"}}), StartsWith("eforbidden")) << path;
  }
  // Only `key.txt` is there, so no refused write created `new.txt` through a link.
  EXPECT_EQ(list_dir(secret.parent_path()).size(), 1);
  EXPECT_EQ(asset(root / "inner-link").body, "x");
  // Inside the scope the status tells the cases apart: 404 for a missing file, 500 for a folder
  // that cannot be read as a file.
  EXPECT_EQ(asset(root / "missing/b.txt").status, 404);
  EXPECT_EQ(asset(root).status, 500);
  // A refusal carries this header too.
  EXPECT_EQ(asset(secret).headers.at("Access-Control-Allow-Origin"), kBundleOrigin);
}

TEST_F(Page, AssetsAreServedInCappedRanges) {
  // 4 + 4,999,993 + 3 bytes make exactly 5,000,000, so the last valid position is 4999999. The
  // file has no extension, so its type has to come from the leading `%PDF`.
  const std::string content = "%PDF" + std::string(4'999'993, '.') + "end";
  const Path pdf = put_file(root / "paper", content);
  EXPECT_TRUE(asset(pdf).body == content);

  // An open range is capped at 1,024,000 bytes, and `-3` means the last three. An end of 2^64 - 1
  // is cut to the last byte without overflowing, leaving 10 bytes. A range that starts past the
  // end is skipped if another one can be served; if none can, the answer is 416 with an empty
  // body.
  const std::tuple<const char*, int, const char*, size_t> cases[] = {
      {"bytes=0-", 206, "bytes 0-1023999/5000000", 1'024'000},
      {"bytes=-3", 206, "bytes 4999997-4999999/5000000", 3},
      {"bytes=4999990-18446744073709551615", 206, "bytes 4999990-4999999/5000000", 10},
      {"bytes=5000000-, 1-1", 206, "bytes 1-1/5000000", 1},
      {"bytes=5000000-", 416, "bytes */5000000", 0},
      {"bytes=9-2", 416, "bytes */5000000", 0},
      {"lines=1-2", 416, "bytes */5000000", 0},
  };
  for (const auto& [header, status, range, size] : cases) {
    const WebResponse response = asset(pdf, header);
    EXPECT_EQ(response.status, status) << header;
    EXPECT_EQ(response.headers.at("content-range"), range) << header;
    EXPECT_EQ(response.body.size(), size) << header;
  }

  // Two usable ranges make a multipart body. The boundary is read from the content type and
  // replaced by `B`, so the test does not depend on its value.
  const WebResponse parts = asset(pdf, "bytes=0-3,-3");
  const auto boundary = strip_prefix(parts.content_type, "multipart/byteranges; boundary=").value();
  EXPECT_EQ(replace_all(parts.body, boundary, "B"),
            "\r\n--B\r\ncontent-type: application/pdf\r\ncontent-range: bytes 0-3/5000000\r\n\r\n%PDF"
            "\r\n--B\r\ncontent-type: application/pdf\r\ncontent-range: bytes 4999997-4999999/5000000\r\n\r\nend"
            "\r\n--B--");
}

TEST_F(Page, OnlyScopedProgramsAndAddressesAreOpened) {
  const Path log = app.home() / "log";
  for (auto name : {"xdg-open", "open", "explorer", "x-terminal-emulator"}) {
    // Each script overwrites the log with its name, its arguments and its working folder, so the
    // log shows what was really started.
    put_script(app.home() / "bin" / name, fmt::format(R"(echo "{}|$*|$PWD" > {})", name, log));
  }
  const ScopedEnv path("PATH", app.home() / "bin");
  const auto execute = [&](const char* program, Json args, Json options = {}) {
    return call("plugin:shell|execute", {{"program", program}, {"args", args}, {"options", options}});
  };

  EXPECT_EQ(execute("gio", Json::array()), "eScoped command gio not found");
  EXPECT_THAT(execute("xdg-open", "/tmp"), HasSubstr("unexpected format"));
  EXPECT_THAT(execute("xdg-open", Json::array({"/"}), R"({"sidecar":true})"_json), HasSubstr("sidecar"));
  EXPECT_THAT(execute("open", Json::array({"/tmp"})), HasSubstr("position 1 must match"));
  // An option or a line break in place of a plain path or address fails the pattern for that
  // position.
  for (auto argument : {"--help", "/tmp\nx"}) {
    EXPECT_THAT(execute("xdg-open", Json::array({argument})), HasSubstr("position 0 was found, but failed"));
  }
  EXPECT_THAT(execute("explorer", Json::array({"/select,C:\\a&b"})), HasSubstr("failed regex"));
  EXPECT_THAT(execute("x-terminal-emulator", Json::array(), R"({"cwd":"/tmp"})"_json), HasSubstr("Access denied"));
  EXPECT_THAT(call("plugin:shell|open", {{"path", "file:///etc/passwd"}}), StartsWith("eNot allowed"));
  EXPECT_THAT(call("plugin:opener|open_url", {{"url", "/etc/passwd"}}), StartsWith("eNot allowed"));
  // A script that ran would have written the log, so none of the refused calls may leave one.
  EXPECT_FALSE(path_exists(log));

  const auto started = [&](const std::string& line) {
    // The program may still be starting when the call returns, so the log is polled until it holds
    // the expected line.
    return eventually([&] { return is_file(log) && read_text(log).starts_with(line); });
  };
  // The scope fixes the first argument, so `-a` is replaced by `-R`. The path is checked and kept,
  // and `extra` is dropped.
  execute("open", Json::array({"-a", "/tmp/a b", "extra"}));
  EXPECT_TRUE(started("open|-R /tmp/a b|"));
  // No arguments are passed on for this program, so `-e id` vanishes; the folder is accepted
  // because it is the project's root.
  execute("x-terminal-emulator", Json::array({"-e", "id"}), Json::object({{"cwd", root}}));
  EXPECT_TRUE(started(fmt::format("x-terminal-emulator||{}\n", root)));
  call("plugin:shell|open", {{"path", "https://example.org/?q=1"}});
  EXPECT_TRUE(started("xdg-open|https://example.org/?q=1|"));
}

TEST_F(Page, PathsAreWorkedOutOnTheirText) {
  EXPECT_EQ(call("plugin:path|normalize", {{"path", "/a//b/../c/./"}}), R"(j"/a/c")");
  // `join` appends `/b` as a further part, while `resolve` starts again at an absolute path: `a`
  // is discarded, and `/b/../c` becomes `/c`.
  EXPECT_EQ(call("plugin:path|join", {{"paths", Json::array({"", "a", "/b"})}}), R"(j"a/b")");
  EXPECT_EQ(call("plugin:path|resolve", {{"paths", Json::array({"a", "/b", "../c"})}}), R"(j"/c")");
  EXPECT_EQ(call("plugin:path|basename", {{"path", "/a/b.tex/"}, {"ext", ".tex"}}), R"(j"b")");
  // The dot belongs to the folder `a.d`, not to the last part, so there is no extension.
  EXPECT_EQ(call("plugin:path|extname", {{"path", "/a.d/b"}}), "epath does not have an extension");
}

}  // namespace
}  // namespace orvanta::test
