import { expect, test, vi } from "vitest";
import type { ChatAnswer } from "@/native/chat";
import type { ChunkHit } from "@/native/library";
import { samplePaper } from "../model/samplePaper";
import { runLiteratureMatrixAgent } from "./matrixAgent";
import { runPaperReaderAgent } from "./readerAgent";
import { evidenceFromIndex } from "./scoring";
import type { Services } from "./services";
import { readWholePaper } from "./wholePaper";

const paper = samplePaper({ id: "a", title: "Sparse", year: 2021, pdf_path: "/a.pdf", page_count: 20 });
const other = samplePaper({ id: "b", title: "Dense", abstract_text: "About density.", notes: "re-read" });

const chunk = (page_num: number, snippet: string) =>
  ({ paper_id: "a", paper_title: "Sparse", page_num, snippet }) as ChunkHit;
const said = (content: string, more: Partial<ChatAnswer> = {}): ChatAnswer => ({
  content,
  reasoning: "",
  finishReason: "stop",
  truncated: false,
  ...more,
});
const pdf = (...texts: string[]) => ({
  pageCount: texts.length,
  heading: "",
  pages: texts.map((text, index) => ({ page: index + 1, text, scanned: text.length < 10 })),
});
const refuse = () => Promise.reject(new Error("unavailable"));

function scripted(services: Partial<Services>) {
  const abort = new AbortController();
  const streamChat = vi.fn(services.streamChat ?? (async () => said("ok")));
  const defaults: Omit<Services, "streamChat"> = {
    embed: refuse,
    completeChat: refuse,
    verifyDoi: refuse,
    extractPageTexts: refuse,
    searchChunks: async () => [chunk(3, "alpha beta"), chunk(7, "gamma delta"), chunk(9, "noise")],
  };
  const run = { services: { ...defaults, ...services, streamChat }, signal: abort.signal };
  return { run, abort, streamChat, sent: () => streamChat.mock.calls[0]![0] };
}

test.each([
  [
    '{"items":[{"i":1,"s":50,"e":"invented"},{"index":2,"score":9,"excerpt":"delta"},{"i":8,"s":9}]}',
    "7:9:delta 3:5:alpha beta",
  ],
  ['{"items":[{"index":3,"score":1}]}', "3:3:alpha beta 7:3:gamma delta 9:1:noise"],
  ['{"score":8,"excerpt":"beta"}', "3:8:beta 7:7:gamma delta 9:7:noise"],
  ["no idea", "3:6:alpha beta 7:6:gamma delta 9:6:noise"],
])("chunks are rated by the reply %s", async (reply, expected) => {
  const evidence = await evidenceFromIndex(scripted({ completeChat: async () => said(reply) }).run, "q", [paper]);
  expect(evidence.map(({ page, score, text }) => `${page}:${score}:${text}`).join(" ")).toBe(expected);
});

test("a whole paper is read in bounded batches, keeps only true quotations and owns up to its gaps", async () => {
  const items = [
    { index: 1, score: 4, excerpt: "one" },
    { index: 1, score: 9, excerpt: "two  three" },
    { index: 1, score: 6, excerpt: "three" },
    { index: 1, score: 10, excerpt: "invented" },
  ];
  const completeChat = vi
    .fn<Services["completeChat"]>()
    .mockResolvedValueOnce(said(JSON.stringify({ items })))
    .mockResolvedValueOnce(said('{"items":[]}', { truncated: true }));
  const extractPageTexts = async () => pdf("one two\nthree", "第 2 页", "word ".repeat(1000), "word ".repeat(1000));
  const reading = await readWholePaper(scripted({ completeChat, extractPageTexts }).run, paper, "q");

  expect(reading.coverage).toBe("已逐页分析 2/4 页正文。第 2 页缺少可读取的正文。第 4 页的分析未能完整返回。");
  expect(reading.evidence.map(({ text }) => text)).toEqual(["two three", "three"]);
  const batch = JSON.parse(completeChat.mock.calls[0]![0][1]!.content.split("\n\n")[1]!) as { text: string }[];
  expect(batch.map(({ text }) => text.length)).toEqual([13, 2999, 1999, 2999]);
});

test("a scan falls back to the index, and the coverage says why", async () => {
  const { run, sent, streamChat } = scripted({ extractPageTexts: async () => pdf("", "p. 2", "") });
  const answer = await runPaperReaderAgent(run, { papers: [paper], question: "q", wholePaper: true });
  expect(answer).toBe("> **全文阅读范围**：已逐页分析 0/3 页正文。第 1、2、3 页缺少可读取的正文。\n\nok");
  expect(
    sent()
      .at(-1)!
      .content.match(/ page="\d+"/g),
  ).toEqual([' page="3"']);
  expect(streamChat.mock.calls[0]![1]).toMatchObject({ modelTier: "pro", taskProfile: "synthesis" });
});

test("the question carries the quoted region, the abstracts of papers without evidence and a clean history", async () => {
  const { run, sent } = scripted({});
  await runPaperReaderAgent(run, {
    papers: [paper, other],
    question: "why?",
    quote: { page: 5, text: "Fig. 1", imageUrl: "crop" },
    images: ["1", "2", "3", "4", "5", "6"],
    history: [
      { role: "user", content: "x".repeat(2000) },
      { role: "assistant", content: "⚠️ failed" },
    ],
  });
  const [, earlier, question] = sent();
  expect([sent().length, earlier!.content.length]).toEqual([3, 1600]);
  expect(question!.images).toEqual(["crop", "1", "2", "3", "4", "5"]);
  expect(question!.content).toMatch(
    /^目标问题：why\?\n\n用户选中的 PDF 内容（第 5 页，证据 E4）：\nFig. 1\n此证据包含/,
  );
  expect(question!.content).toMatch(
    /<abstract id="A1" paper="Dense" year="n.d.">\n摘要（无页码）：About density.*《Dense》精读笔记：re-read$/s,
  );
});

test("the warning names wrong pages and the DOIs that were looked up in vain", async () => {
  const onVerifiedDois = vi.fn();
  const { run } = scripted({
    streamChat: async () =>
      said("[p.3, E1] [p.12] 10.1000/real1 10.1000/fake 10.1000/real2 10.1000/real3 10.1000/fifth"),
    verifyDoi: async (doi) => ({ verified: doi.includes("real"), confidence: "none", paper: null, message: "" }),
  });
  const answer = await runPaperReaderAgent(run, { papers: [paper], question: "q", onVerifiedDois });
  expect(answer.split("核验通过：")[1]).toBe(
    "[p.12]（本次回答没有来自第 12 页的证据）；10.1000/fake（DOI 10.1000/fake 未在当前已核验文献池中匹配）",
  );
  expect(onVerifiedDois).toHaveBeenCalledWith(["10.1000/real1", "10.1000/real2", "10.1000/real3"]);
});

test("a stop ends either agent at once, even inside a call that cannot be cancelled", async () => {
  const { run, abort, streamChat } = scripted({ embed: () => new Promise(() => {}) });
  const answers = [
    runPaperReaderAgent(run, { papers: [paper], question: "q" }),
    runLiteratureMatrixAgent(run, { papers: [paper, other] }),
  ];
  abort.abort();
  expect(await Promise.all(answers)).toEqual(["已停止当前精读问答。", "已停止当前文献矩阵生成。"]);
  expect(streamChat).not.toHaveBeenCalled();
});

test("the matrix gets two lines of each paper's text, or hears that there is none", async () => {
  const { run, sent } = scripted({});
  await runLiteratureMatrixAgent(run, { papers: [paper, other], aspect: "cost" });
  expect(sent()[1]!.content).toMatch(
    /^对比侧重点：cost\n.*\[p\.7\] gamma delta\n\n\[2\] 《Dense》 \(Unknown, n\.d\., N\/A\).*未索引 PDF 正文$/s,
  );
});
