/*
 * Changes real files in an open project and compares the file-changed events that result. A test
 * starts a watch, touches files, then calls changes(), which waits until a marker folder of its
 * own is reported and returns the other events. That call also empties the event list, so the next
 * one covers only later changes.
 */
#include <gmock/gmock.h>

#include "support/test_app.h"

namespace orvanta::test {
namespace {

using testing::Contains;

class Watcher : public testing::Test {
 protected:
  void watch(const char* folder = ".") { app.call("watch_directory", {{"path", folder}}); }

  /// Everything reported so far, as "kind path". A last file shows that nothing more is on its way.
  std::vector<std::string> changes(const Path& folder = "") {
    // A fresh number per call keeps an earlier marker from ending the wait too soon.
    const std::string last = fmt::format("last{}", calls_++);
    // The folder must be the one being watched, because events carry paths relative to it and the
    // marker is compared by its bare name.
    create_dirs(root / folder / last);
    app.events().wait_for("file-changed", [&](const Json& change) { return change["path"] == last; });
    std::vector<std::string> seen;
    for (const Json& change : app.events().named("file-changed")) {
      if (change["path"] != last) seen.push_back(change["kind"].text() + ' ' + change["path"].text());
    }
    app.events().clear();
    return seen;
  }

  TestApp app;
  // An ignored name above the watched folder does not count.
  Path root = app.open_project("build/paper");

 private:
  int calls_ = 0;
};

TEST_F(Watcher, ReportsChangesInOrderAndDropsByProducts) {
  put_file(root / "chapters/old.tex");
  put_file(root / "kept.tex");
  put_file(root / ".git/HEAD");
  // The watch starts after the files exist, so their creation must not show up in the list below.
  watch();
  set_mode(root / "kept.tex", 0600);
  read_bytes(root / "chapters/old.tex");
  remove_file(root / "chapters/old.tex");
  for (const char* name : {"MAIN.LOG", "a.synctex.gz", ".git/HEAD", "node_modules/a.js"}) put_file(root / name, "x");
  app.call("write_file", {{"path", "saved.tex"}, {"content", "x"}});
  EXPECT_THAT(changes(), testing::ElementsAre("modify kept.tex", "remove chapters/old.tex", "create saved.tex"));
}

TEST_F(Watcher, FollowsNewAndMovedFolders) {
  watch();
  put_file(root / "a/b/new.tex");
  EXPECT_THAT(changes(), Contains("create a/b/new.tex"));

  rename_replacing(root / "a", root / "c");
  EXPECT_THAT(changes(), testing::IsSupersetOf({"remove a", "create c"}));
  set_mode(root / "c/b/new.tex", 0600);
  EXPECT_THAT(changes(), testing::ElementsAre("modify c/b/new.tex"));

  rename_replacing(root / "c", app.home() / "elsewhere");
  changes();
  // The folder was watched while it lay in the project; now that it has been moved out, a write
  // inside it must go unreported.
  put_file(app.home() / "elsewhere/b/new.tex", "x");
  EXPECT_THAT(changes(), testing::IsEmpty());
}

TEST_F(Watcher, FlushesABatchWhileChangesKeepComingAndMergesThem) {
  watch();
  int writes = 0;
  // The writes go on until the condition holds, so a watcher that held everything back until
  // things went quiet would not reach three events.
  EXPECT_TRUE(eventually([&] {
    put_file(root / "busy.tex", std::to_string(++writes));
    return app.events().all().size() >= 3;
  }));
  const auto seen = changes();
  EXPECT_EQ(seen.front(), "create busy.tex");
  EXPECT_LT(seen.size(), writes);
}

TEST_F(Watcher, ANewWatchEndsTheOldOneWithItsWaitingChanges) {
  create_dirs(root / "sub");
  watch();
  put_file(root / "waiting.tex");
  watch("sub");
  // This drops what was reported before the switch. Should the old watch still send its batch
  // afterwards, waiting.tex would turn up in the check below.
  app.events().clear();
  put_file(root / "outside.tex");
  EXPECT_THAT(changes("sub"), testing::IsEmpty());
}

}  // namespace
}  // namespace orvanta::test
