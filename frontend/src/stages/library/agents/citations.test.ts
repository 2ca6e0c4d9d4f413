import { expect, test } from "vitest";
import { verifyCitations, type KnownEvidence } from "./citations";

const papers = [
  { doi: "10.1000/Known", page_count: 20 },
  { doi: null, page_count: 0 },
];
const evidence = { evidencePages: [3, 7], evidenceAnchors: [{ id: "E1", page: 3, text: "" }] };

test.each<[string, KnownEvidence, string[]]>([
  ["[p.3, E1] [第 7 页] [1, 2] [Exp. 99] $[0, 9]$ (10.1000/known).", evidence, []],
  ["[p.12] and [BERT, p.12, E1]", evidence, ["本次回答没有来自第 12 页的证据"]],
  ["[p.3; pp. 4] `第5页`", evidence, ["本次回答没有来自第 4 页的证据", "本次回答没有来自第 5 页的证据"]],
  ["[p.7, E1]", evidence, ["证据 E1 与本次回答的第 7 页原文不匹配"]],
  ["[p.3, E9]", evidence, ["证据 E9 与本次回答的第 3 页原文不匹配"]],
  ["[p.0] [p.21]", {}, ["页码 [p.0] 无效（页码必须 >= 1）", "页码 [p.21] 超出当前 PDF 总页数 (20)"]],
  ["[1–3] [3] [2-999]", {}, ["编号 [3] 超出当前文献证据池范围 (1..2)", "编号 [999] 超出当前文献证据池范围 (1..2)"]],
  [
    "（10.5555/a(1)b）与 10.5555/OK。",
    { verifiedDois: ["10.5555/ok"] },
    ["DOI 10.5555/a(1)b 未在当前已核验文献池中匹配"],
  ],
])("%s", (answer, known, reasons) => {
  expect(verifyCitations(answer, papers, known).unverified.map(({ reason }) => reason)).toEqual(reasons);
});

test("with nothing known of the pages, only an implausible one is refused", () => {
  expect(verifyCitations("[p.200] [p.201]", papers.slice(1)).invalidPages).toEqual([201]);
});
