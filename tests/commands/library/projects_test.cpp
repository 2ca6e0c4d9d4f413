/*
 * Drives the research project, blueprint, claim ledger and default workspace commands by name and
 * checks their JSON replies. Most tests write through one command and read back through a listing,
 * so the reply and the stored row are both covered. SQL is run directly where a timestamp or a
 * damaged value has to be planted. Projects own blueprints and blueprints own claims, so later
 * tests build on saving a blueprint rather than creating a project first.
 */
#include "commands/library/projects/projects.h"

#include "base/environment.h"
#include "library_fixture.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace orvanta::library {
namespace {

class Projects : public LibraryTest {
 protected:
  Json create(const Json& input) { return app.call("library_create_research_project", {{"input", input}}); }
  Json projects() { return app.call("library_list_research_projects"); }

  // Builds the argument in positional array form: the first element is the blueprint id, the
  // second the project id, here "r", and the seventh the document text.
  static Args blueprint(const std::string& id, const std::string& document, int created_at = 0) {
    return {{"blueprint", Json::array({id, "r", "track", "format", "stage", "mode", document, created_at, 0})}};
  }
  Json claims(const char* blueprint_id) {
    return app.call("library_list_claim_ledger", {{"blueprintId", blueprint_id}});
  }
};

// Names are trimmed, a relative workspace is resolved below the workspaces folder, and a project
// without an id gets a generated one.
TEST_F(Projects, CreatesUpdatesAndLists) {
  Json project = create(R"({"name": " 论文 ", "workspaceDir": "a/b", "assignedPaperIds": ["y", "x", "y"]})"_json);
  EXPECT_THAT(project["projectId"].text(), testing::MatchesRegex("proj-[0-9a-f]{32}"));
  expect_members(project, Json::object({{"name", "论文"}, {"workspaceDir", library_paths().workspaces / "a/b"}}));
  EXPECT_EQ(projects(), Json::array({project}));

  // The update below sends 1 as creation time. Putting the original back into the reply before
  // comparing it with the listing proves that the stored time did not move.
  const Json created_at = project["createdAt"];
  // Each field receives its own name as value, so two swapped columns would show up in the
  // comparison.
  for (const char* key : {"name", "libraryCollectionId", "wordDocId", "reviewSessionId", "pptDeckId"})
    project.set(key, key);
  project.set("exploreSessionIds", TextList{"s"});
  project.set("workspaceDir", nullptr);
  project.set("createdAt", 1);
  Json updated = app.call("library_update_research_project", {{"project", project}});
  updated.set("createdAt", created_at);
  EXPECT_EQ(projects(), Json::array({updated}));

  // Moves the existing row back in time, so the project added next comes first in the listing.
  // Updating an id that does not exist inserts it, with the id trimmed and the given creation time
  // 7 kept.
  run_sql("UPDATE research_projects SET updated_at = 5");
  app.call("library_update_research_project",
           {{"project", R"([" new ", "n", 7, 0, null, null, [], [], null, null, null, null])"_json}});
  expect_members(projects()[0], R"({"projectId": "new", "createdAt": 7, "assignedPaperIds": []})"_json);
}

TEST_F(Projects, RefusesUnsafeNamesAndFolders) {
  create(R"({"name": "n", "projectId": "taken"})"_json);
  // The link lies inside the workspaces folder but leads out of it. "out/x" contains no "..", so
  // only resolving the link can reveal where it ends.
  std::filesystem::create_symlink(app.home(), library_paths().workspaces / "out");
  const std::tuple<const char*, Json, std::string> cases[] = {
      {"name", " ", "研究项目名称不能为空"},
      {"name", "a..b", "研究项目名称禁止包含路径穿越字符 (..)"},
      {"name", "a/b", "研究项目名称包含非法路径字符"},
      {"projectId", "a\\b", "研究项目 ID包含非法路径字符"},
      {"projectId", " taken ", "创建研究项目失败: UNIQUE constraint failed: research_projects.id"},
      {"workspaceDir", "../x", "工作区路径禁止包含 .."},
      {"workspaceDir", "out/x", "Access denied: path is outside allowed directory"},
      {"workspaceDir", "/etc/paper", "拒绝使用系统敏感目录作为研究项目工作区"},
      {"workspaceDir", app.home() / ".ssh", "拒绝使用系统敏感目录作为研究项目工作区"},
      {"workspaceDir", app_config_dir() / "x", "拒绝使用应用配置目录作为研究项目工作区"},
  };
  // Every case changes one key of an otherwise valid input, so the message can only come from that
  // key. " taken " reaches the UNIQUE constraint, which shows that ids are trimmed and that
  // creating never overwrites.
  for (const auto& [key, value, message] : cases) {
    Json input = R"({"name": "n"})"_json;
    input.set(key, value);
    EXPECT_EQ(app.error("library_create_research_project", {{"input", input}}), message) << input;
  }
  EXPECT_EQ(app.error("library_update_research_project",
                      {{"project", R"(["taken", "n", 0, 0, "../x", null, [], [], null, null, null, null])"_json}}),
            "工作区路径包含非法路径穿越字符 (..)");
  // Only "taken" exists: no refused creation left a row behind.
  EXPECT_EQ(count("research_projects"), 1);
}

TEST_F(Projects, AssignsOnlyPapersOfTheLibrary) {
  create(R"({"name": "n", "projectId": "r"})"_json);
  for (const char* id : {"a", "b"}) add_paper(id);
  const auto change = [](const TextList& ids, bool assigned, const char* project = "r") {
    return Args{{"projectId", project}, {"paperIds", ids}, {"assigned", assigned}};
  };
  // One unknown paper refuses the whole request. Had "a" been stored here, the next reply would
  // start with it instead of being ["b", "a"].
  EXPECT_EQ(app.error("library_set_project_papers", change({"a", "x"}, true)), "文献不存在：x");
  EXPECT_EQ(app.call("library_set_project_papers", change({"b", "b", "a"}, true)), R"(["b", "a"])"_json);
  // Removal, unlike assignment, accepts an id that is not in the library.
  app.call("library_set_project_papers", change({"b", "x"}, false));
  EXPECT_THAT(read_project_paper_ids(library(), "r"), ElementsAre("a"));
  EXPECT_EQ(app.error("library_set_project_papers", change({}, true, "x")), "研究项目不存在");

  // A list that is valid JSON but holds a number makes the assignment fail instead of being
  // replaced by a new list.
  run_sql("UPDATE research_projects SET assigned_paper_ids_json = '[1]'");
  EXPECT_THAT(app.error("library_set_project_papers", change({"a"}, true)), HasSubstr("expected a string"));
}

TEST_F(Projects, OpensTheProjectsFolder) {
  const Path opened = app.home() / "opened";
  test::put_script(app.home() / "bin/xdg-open", fmt::format("printf %s \"$1\" > {}", opened));
  const test::ScopedEnv path("PATH", fmt::format("{}/bin:{}", app.home(), environment_variable("PATH").value()));
  create(R"({"name": "n", "projectId": "r"})"_json);
  create(Json::object({{"name", "n"}, {"projectId", "file"}, {"workspaceDir", test::put_file(app.home() / "file")}}));

  app.call("library_open_project_folder", {{"projectId", "r"}});

  const Path folder = lookup_project_workspace_dir(library(), "r");
  EXPECT_TRUE(folder == library_paths().workspaces / "r" && is_dir(folder));
  // The opener may still be running when the command returns, so the test polls. It checks that
  // the file exists before reading it, and compares the content because the file may not be
  // written yet.
  EXPECT_TRUE(test::eventually([&] { return is_file(opened) && read_bytes(opened) == folder; }));
  EXPECT_EQ(app.error("library_open_project_folder", {{"projectId", "file"}}), "项目路径不是文件夹");
  EXPECT_EQ(app.error("library_open_project_folder", {{"projectId", "x"}}), "Query returned no rows");
}

TEST_F(Projects, SavingABlueprintMakesItsProjectAndRebuildsItsClaims) {
  // The number 7 and the entry with a blank claimId are skipped. For c1 a null refIds becomes an
  // empty list and a missing evidenceType becomes "literature", whereas the empty evidenceType of
  // c2 is kept as given.
  const std::string document = R"({"claimLedger": [7, {"claimId": " "}, {"claimId": "c1", "refIds": null},
      {"claimId": "c2", "sectionId": "s", "refIds": ["a"], "evidenceType": "", "scriptLogRef": "log"}]})";
  const Json saved = app.call("library_save_paper_blueprint", blueprint(" a ", document, 5));

  EXPECT_EQ(app.call("library_get_paper_blueprint", {{"blueprintId", "a"}}), saved);
  expect_members(projects()[0], R"({"projectId": "r", "name": "r", "autopaperBlueprintId": "a"})"_json);
  expect_members(claims("a")[0], R"({"claimId": "c1", "refIds": [], "evidenceType": "literature",
                                     "verificationStatus": "unverified", "scriptLogRef": null})"_json);
  expect_members(claims("a")[1], R"({"refIds": ["a"], "evidenceType": "", "scriptLogRef": "log"})"_json);

  // Saving b with claim c2 takes that claim away from a, which keeps only c1. The project now
  // points to b, the blueprint saved last.
  app.call("library_save_paper_blueprint", blueprint("b", R"({"claimLedger": [{"claimId": "c2"}]})"));
  EXPECT_THAT(texts_at(claims("a"), "claimId"), ElementsAre("c1"));
  EXPECT_EQ(projects()[0]["autopaperBlueprintId"], "b");
  // Text that is not JSON is still saved, but yields no claims, so the old ones of a disappear.
  // The first creation time, 5, wins over the 9 sent here.
  app.call("library_save_paper_blueprint", blueprint("a", "not JSON", 9));
  EXPECT_EQ(claims("a"), Json::array());
  EXPECT_EQ(app.call("library_get_paper_blueprint", {{"blueprintId", "a"}})["createdAt"], 5);
  EXPECT_EQ(app.call("library_list_paper_blueprints", {{"projectId", "r"}}).items().size(), 2);
  // An empty project id is a filter that matches nothing; leaving the argument out lists across
  // projects.
  EXPECT_EQ(app.call("library_list_paper_blueprints", {{"projectId", ""}}), Json::array());
  EXPECT_EQ(app.error("library_save_paper_blueprint", blueprint(" ", "")), "论文蓝图 ID不能为空");

  // Deleting the project also removes its blueprints and their claims. Counts cannot be negative,
  // so a sum of 0 means both tables are empty.
  app.call("library_delete_research_project", {{"projectId", " r "}});
  EXPECT_EQ(app.call("library_list_paper_blueprints"), Json::array());
  EXPECT_EQ(count("claim_ledger") + count("research_projects"), 0);
}

// Upserting c1 through b changes its content but not its owner, so the reply for b is empty.
// Saving a blueprint differs: there the claim leaves its former blueprint.
TEST_F(Projects, AnUpsertedClaimStaysWithItsFirstBlueprint) {
  for (const char* id : {"a", "b"}) app.call("library_save_paper_blueprint", blueprint(id, ""));
  const auto upserting = [](const char* blueprint_id, const char* claim_id, const char* section) {
    // The second element would be the claim's own blueprint id. It names no existing blueprint,
    // and the call succeeds because the blueprintId argument is used instead.
    const Json claim = Json::array({claim_id, "ignored", section, "", "", TextList{"ref"}, nullptr, "verified", 1});
    return Args{{"blueprintId", blueprint_id}, {"claims", Json::array({claim})}};
  };
  app.call("library_upsert_claim_ledger", upserting("a", "c1", "s1"));
  app.call("library_upsert_claim_ledger", upserting("a", "c2", "s10"));
  EXPECT_EQ(app.call("library_upsert_claim_ledger", upserting("b", "c1", "s2")), Json::array());
  // Sections sort as text, so "s10" precedes "s2".
  EXPECT_THAT(texts_at(claims("a"), "sectionId"), ElementsAre("s10", "s2"));
  EXPECT_GT(claims("a")[0]["updatedAt"].as_int(), 1);
  EXPECT_EQ(app.error("library_upsert_claim_ledger", upserting("x", "c3", "")),
            "更新 Claim Ledger 失败: FOREIGN KEY constraint failed");
}

TEST_F(Projects, TheDefaultWorkspaceCompilesAndKeepsEdits) {
  const Path folder = app.call("workspace_ensure_default").get<Path>();
  for (const std::string name : {"main_en_article", "main_zh_ctex"}) {
    // Needs xelatex and bibtex installed. The LaTeX run must come first because it writes the .aux
    // file that bibtex reads; -no-pdf skips the PDF step.
    const auto built = run_process({.program = "xelatex", .args = {"-no-pdf", "-halt-on-error", name}, .cwd = folder});
    EXPECT_TRUE(built.success()) << built.out;
    run_process({.program = "bibtex", .args = {name}, .cwd = folder});
    EXPECT_THAT(read_bytes(folder / (name + ".bbl")), HasSubstr("Attention is all you need"));
  }

  write_bytes(folder / "references.bib", "edited");
  remove_file(folder / "main_en_article.tex");
  // The second call restores the deleted file but leaves the edited one alone.
  app.call("workspace_ensure_default");
  EXPECT_EQ(read_bytes(folder / "references.bib"), "edited");
  EXPECT_TRUE(is_file(folder / "main_en_article.tex"));
}

}  // namespace
}  // namespace orvanta::library
