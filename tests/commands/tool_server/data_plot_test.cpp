// The plot tool against a stand-in page: what the page is asked, and what the agent gets back.
#include "base/files.h"
#include "commands/tool_server/dispatch.h"
#include "commands/tool_server/tool_test.h"

namespace orvanta::literature {
namespace {

using testing::AnyOf;
using testing::Eq;
using testing::MatchesRegex;

// Carries its size, shapes and non-ASCII text in one string, so the converter needs nothing else
// from the disk.
constexpr char kSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='144pt' height='108pt' viewBox='0 0 144 108'>"
    "<rect width='144' height='108' fill='#fff'/><path d='M 10 90 L 70 30 L 130 60' stroke='#0072B2'/>"
    "<text x='20' y='100' font-size='9'>组别 A</text></svg>";

// Plays both ends of one tool call: the tool waits for an answer while the test thread reads its
// request and replies as the page would.
class DataPlot : public ToolTest {
 protected:
  /// Calls the tool with `arguments`; the page answers with `answer(request)`, after "saving" whatever it names.
  std::string plot(const Json& arguments, const std::function<Json(const Json& request)>& answer) {
    // A request left from an earlier call in the same test would satisfy wait_for below, and its
    // call_id has no waiter any more.
    app.events().clear();
    auto outcome =
        std::async([&] { return tool_server::call_nerith_tool(app.app(), "nerith_run_data_plot", arguments); });
    const Json request = app.events().wait_for("nerith-mcp-bridge-request");
    received = request;
    // A null answer stands for failure: it is sent with ok false and an error text, any other
    // value as the payload.
    const Json reply = answer(request);
    app.call("nerith_mcp_bridge_reply", {{"callId", request["call_id"]},
                                         {"ok", reply != nullptr},
                                         {"payload", reply},
                                         {"error", reply == nullptr ? Json("Pyodide 统计绘图失败: 离线") : Json()}});
    // An exception thrown inside the tool is rethrown here, which is how error_of gets to see it.
    return outcome.get();
  }

  Json plot_json(const Json& arguments, const Json& payload) {
    return Json::parse(plot(arguments, [&](const Json&) { return payload; }));
  }

  void lock_theme(Args overrides) {
    overrides.emplace_back("action", "set");
    tools.call("nerith_figure_theme", std::move(overrides));
  }

  Json received;
};

// The row_count has nothing to do with figures; it shows that fields the tool does not use come
// through.
Json saved(std::initializer_list<Json> paths) {
  return Json::object({{"saved_figures", Json::array(paths)}, {"row_count", 3}});
}

TEST_F(DataPlot, AskThePageForAPlotWithTheSavedThemeFillingOnlyWhatTheAgentLeftOut) {
  // The null workspace_dir is resolved only in the request's own field; the copy inside args stays
  // null.
  const Json bare = R"({"output_name": "fig_a", "workspace_dir": null})"_json;
  plot_json(bare, saved({}));
  EXPECT_EQ(received["kind"], "pyodide_plot");
  EXPECT_THAT(received["call_id"].text(), MatchesRegex("plot_[0-9a-f]{32}"));
  EXPECT_EQ(received["workspace_dir"], root.native());
  EXPECT_EQ(received["args"], bare) << "without a theme file the page's own defaults hold";

  lock_theme({{"venue_preset", "ieee"}, {"palette", "ieee"}, {"column_width_mm", 88.9}});
  plot_json(bare, saved({}));
  EXPECT_EQ(received["args"]["palette"], "ieee");
  EXPECT_EQ(received["args"]["column_width_mm"], 88.9);
  EXPECT_EQ(received["args"]["_theme"]["venue_preset"], "ieee");
  EXPECT_TRUE(received["args"]["_theme"].contains("updated_at_ms"));

  // An explicit null counts as chosen and stays, the absent width is filled with 88.9, and the
  // agent's own _theme gives way to the saved one.
  plot_json(R"({"output_name": "b", "palette": null, "_theme": {"x": 1}})"_json, saved({}));
  EXPECT_EQ(received["args"]["palette"], nullptr);
  EXPECT_EQ(received["args"]["column_width_mm"], 88.9);
  EXPECT_EQ(received["args"]["_theme"]["palette"], "ieee");

  // Arguments that are not an object have no fields to fill, so they pass unchanged although a
  // theme is locked.
  plot_json(R"(["output_name"])"_json, saved({}));
  EXPECT_EQ(received["args"], R"(["output_name"])"_json);
}

TEST_F(DataPlot, TheTiffIsDrawnFromTheSvgThePageSavedAndOnlyWhenAskedWithTrue) {
  put_file(root / "figures/fig_a.svg", kSvg);
  const Json payload = saved({"figures/fig_a.pdf", "figures/fig_a.png", "figures/fig_a.svg"});

  const Json result = plot_json(R"({"output_name": "fig_a", "export_tiff": true})"_json, payload);
  EXPECT_EQ(result["saved_figures"],
            R"(["figures/fig_a.pdf", "figures/fig_a.png", "figures/fig_a.svg", "figures/fig_a.tiff"])"_json);
  EXPECT_EQ(result["tiff_path"], "figures/fig_a.tiff");
  EXPECT_EQ(result["row_count"], 3);
  const std::string tiff = read_bytes(root / "figures/fig_a.tiff");
  // The length 4 is needed because the marks contain a NUL: built from the bare literal, "II*\0"
  // would end after three characters.
  EXPECT_THAT(tiff.substr(0, 4), AnyOf(Eq(std::string("II*\0", 4)), Eq(std::string("MM\0*", 4))));

  // With the first TIFF gone, the check below proves that the string "true" draws none.
  remove_file(root / "figures/fig_a.tiff");
  EXPECT_EQ(plot_json(R"({"output_name": "fig_a", "export_tiff": "true"})"_json, payload), payload);
  EXPECT_FALSE(exists(root / "figures/fig_a.tiff"));
}

TEST_F(DataPlot, AnSvgThatCannotBecomeATiffLeavesThePagesAnswerAsItIs) {
  put_file(root / "figures/broken.svg", "<svg><unclosed");
  // This drawing is valid, so only its place outside the workspace can keep it from being
  // converted.
  put_file(root / "../outside.svg", kSvg);
  const Json asked = R"({"output_name": "x", "export_tiff": true})"_json;
  // In order: malformed, missing, outside the workspace, a bare extension without a name, and no
  // figures at all.
  for (const Json& figures : {saved({"figures/broken.svg"}), saved({"figures/missing.svg"}), saved({"../outside.svg"}),
                              saved({".svg", "figures/x.png"}), saved({})}) {
    EXPECT_EQ(plot_json(asked, figures), figures) << figures.dump();
  }
  EXPECT_FALSE(exists(root / "../outside.tiff"));
  EXPECT_FALSE(exists(root / "figures/broken.tiff"));
}

TEST_F(DataPlot, ThePagesFailureReachesTheAgentUnchanged) {
  EXPECT_EQ(test::error_of([&] { plot(R"({"output_name": "a"})"_json, [](const Json&) { return Json(); }); }),
            "Pyodide 统计绘图失败: 离线");
  // Nobody answers this call, so it ends after 20 ms; the 95 seconds in the message are fixed text
  // and do not follow the limit.
  server().bridge_timeout = 20ms;
  EXPECT_EQ(tools.error("nerith_run_data_plot", {{"output_name", "a"}}),
            "内置绘图在 95 秒内未返回结果。请检查桌面端窗口是否处于活动状态。");
}

}  // namespace
}  // namespace orvanta::literature
