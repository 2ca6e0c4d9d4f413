import { expect, test } from "vitest";
import { sampleCall } from "@/agent/model/sampleCall";
import { splitPlan } from "./plan";
import { poolOf, silentSources } from "./pool";

const paper = (id: string, more = {}) => ({ id, title: `Paper ${id}`, authors: [], evidence_link: `#${id}`, ...more });
const search = (result: object, cut = (output: string) => output) =>
  sampleCall("nerith_nerith_search_online_papers", { output: cut(JSON.stringify(result, null, 2)) });

test("a paper found under two ids is pooled once, with both its links and its retraction", () => {
  const pool = poolOf([
    search({ papers: [paper("a", { doi: "10.1/X" }), paper("b")] }),
    search({ papers: [paper("c", { doi: "10.1/x", is_retracted: true })] }),
  ]);
  expect(pool).toMatchObject([{ id: "a", links: ["#a", "#c"], is_retracted: true }, { id: "b" }]);
});

test("output that the agent has cut off keeps its whole papers", () => {
  const papers = ["a", "b", "c"].map((id) => paper(id, { pdf_candidates: [{ url: "u" }], venue: `Venue ${id}` }));
  const cut = (output: string) => `${output.slice(0, output.indexOf("Venue c"))}\n\n...900 bytes truncated...`;
  expect(poolOf([search({ papers }, cut)]).map(({ id }) => id)).toEqual(["a", "b"]);
});

test("a source is silent only while it has never answered", () => {
  const stats = (arxiv: string | null) => [
    { source: "arxiv", error: arxiv },
    { source: "dblp", error: "timeout" },
  ];
  expect(silentSources([search({ source_stats: stats(null) }), search({ source_stats: stats("429") })])).toEqual([
    "dblp",
  ]);
});

test("a plan is hidden while it streams, and a block that is no plan stays text", () => {
  expect(splitPlan('先看计划\n```research-plan\n{"scope": "图')).toMatchObject({
    before: "先看计划\n",
    plan: "unfinished",
  });
  const broken = "```research-plan\nnot json\n```";
  expect(splitPlan(broken)).toEqual({ before: broken, after: "" });
});
