// The library stage and the paper reader, in the real window with the real store and a scripted gateway.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, launch, text } from "./support/app.mjs";
import { startGateway } from "./support/gateway.mjs";
import { typeset } from "./support/typeset.mjs";

const SENTENCE = "The zebrafish benchmark improves by twelve points.";
const PDF = typeset(String.raw`\documentclass{ctexart}\begin{document}
Sparse attention keeps long documents affordable.\newpage
\vspace*{12cm}${SENTENCE}\newpage
我们在珊瑚礁数据集上验证了这一方法的有效性，并讨论了它的局限与适用范围。\end{document}`);
const ENCRYPTED_PDF = typeset(String.raw`\documentclass{article}\begin{document}
\special{pdf:encrypt ownerpw (owner) userpw (reader) length 128 perm 2052}Secret\end{document}`);

const HTML_TITLE = "<img src=x onerror=document.title=1><b>Bold</b> claims";
const BIBTEX = `@article{li, title = {Dense Retrieval}, author = {Li, Ada}, year = 2019, doi = {10.1000/dense}}
@article{html, title = {${HTML_TITLE}}, year = 2023}
@misc{untitled, author = {Nobody}}`;

const ROWS = "[role=grid] [role=row]";
const TITLES = `${ROWS} > :first-child`;
const JOBS = "[aria-label=任务]";
const CHAT = "[role=log]";
const row = (title) => text(title, "[role=grid]");
const menuItem = (label) => text(label, "[role=menu]");
const inDialog = (label) => text(label, "[role=dialog]");

/** The literature services are out of reach: nothing listens at the proxy's address. */
async function openLibrary(t) {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  const app = await launch(t, { env: { ...gateway.env, https_proxy: "http://127.0.0.1:1" } });
  await goToLibrary(app);
  return { app, gateway };
}

async function goToLibrary(app) {
  await app.click(text("文献库", "nav"));
  await app.waitFor(text("全部文献"));
}

/** Gives the job's account. */
async function importFrom(app, kind, path, options) {
  await app.click(text("添加"));
  await app.click(menuItem(`导入 ${kind}`));
  await app.answerFileDialog(path, options);
  // On a busy machine the dialog's last Return can reach the menu's button and open the menu again.
  await app.press("Escape");
  return app.waitFor(`${JOBS} [role=status][aria-label="导入 ${kind}"]`);
}

const importPdf = (app) => importFrom(app, "PDF", app.putFile("sparse.pdf", PDF));
const importBibtex = (app) => importFrom(app, "BibTeX", app.putFile("refs.bib", BIBTEX));

const shows = (app, target, expected) =>
  eventually(async () => (assert.deepEqual(await app.texts(target), expected), true));

function boxOf(app, target) {
  const measure = ([element]) => element?.getBoundingClientRect().toJSON();
  return eventually(() => app.inspect(target, measure), { what: JSON.stringify(target) });
}

/** Waits until `mark` lies on the words of the sentence, give or take a few pixels. */
function coversSentence(app, mark) {
  return eventually(async () => {
    const [words, box] = [await boxOf(app, text(SENTENCE, ".pdf-text")), await boxOf(app, mark)];
    for (const side of ["left", "top", "right", "bottom"]) assert.ok(Math.abs(words[side] - box[side]) < 10, side);
    return true;
  });
}

async function ask(app, question) {
  await app.fill("textarea[aria-label=提问]", question);
  await app.press("Enter");
}

/** Rates the chunk with the sentence as the only evidence, and streams `answer`. */
const answering =
  (answer) =>
  ({ body }) => {
    if (body.stream) return answer;
    const chunks = body.messages.at(-1).content.split(/^\[\d+\] /m);
    const index = chunks.findLastIndex((chunk) => chunk.includes(SENTENCE));
    return { text: JSON.stringify({ items: [{ index, score: 9, excerpt: SENTENCE }] }) };
  };

test("imported papers are listed, indexed and found by an English and a Chinese word", async (t) => {
  const { app } = await openLibrary(t);
  assert.match(await importBibtex(app), /跳过 1 · 新增 2.*缺少标题/s);
  assert.match(await importPdf(app), /新增 1.*已索引 3 \/ 3 页/s);

  await app.click(text("按年份排序"));
  await shows(app, TITLES, [HTML_TITLE, "Dense Retrieval", "sparse"]);
  assert.equal(await app.count(`${ROWS} :is(img, b)`), 0);

  await app.click(text("全文"));
  await app.fill(text("搜索文献"), "walrus");
  await app.waitFor(text("全文中没有找到"));
  for (const [word, page] of [
    ["zebrafish", "2"],
    ["珊瑚礁", "3"],
  ]) {
    await app.fill(text("搜索文献"), word);
    await shows(app, "[aria-label=全文检索结果] mark", [word]);
    await app.click("[aria-label=全文检索结果] button");
    await app.waitFor(`[data-page="${page}"] .pdf-flash`);
    await shows(app, "[aria-label=页码]", [page]);
    await app.click(text("返回文献库"));
  }
});

test("files that cannot be read are explained, and the rest of their batch is imported", async (t) => {
  const { app } = await openLibrary(t);
  const files = { broken: PDF.subarray(0, 400), empty: "", encrypted: ENCRYPTED_PDF, sound: PDF };
  for (const [name, content] of Object.entries(files)) app.putFile(`batch/${name}.pdf`, content);

  const account = await importFrom(app, "PDF", join(app.home, "batch/"), { everyFile: true });
  assert.match(account, /失败 3 · 新增 1/);
  assert.match(account, /broken\.pdf\s+PDF 文件已损坏.*empty\.pdf\s+文件为空.*encrypted\.pdf\s+PDF 已加密/s);
  await shows(app, TITLES, ["sound"]);
});

test("a selection is filed, edited and deleted", async (t) => {
  const { app } = await openLibrary(t);
  await importBibtex(app);
  await app.click(`${ROWS}[aria-rowindex="1"]`);
  await app.click(`${ROWS}[aria-rowindex="2"]`, { holding: "shift" });
  await app.click(text("分组", "aside"));
  await app.click(menuItem("新建分组"));
  await app.fill(inDialog("分组名称"), "检索");
  await app.press("Enter");
  await shows(app, "[title=检索] > :last-child", ["2"]);

  await app.click(row("Dense Retrieval"));
  await app.click(text("编辑题录"));
  await app.fill(inDialog("年份"), "");
  await app.fill(inDialog("发表载体"), "SIGIR");
  await app.press("Enter");
  await app.waitForGone("[role=dialog]");
  await app.fill("textarea[aria-label=精读笔记]", "值得复现");

  await app.click(row(HTML_TITLE));
  await app.press("Delete");
  await app.click(inDialog("永久删除"));
  await shows(app, TITLES, ["Dense Retrieval"]);
  await shows(app, "[title=检索] > :last-child", ["1"]);
  const [{ year, venue, notes }, ...others] = await app.invoke("library_list_papers");
  assert.deepEqual([year, venue, notes, others], [null, "SIGIR", "值得复现", []]);
});

test("a highlight stays on its words at any zoom, and survives a restart with the chat", async (t) => {
  const { app, gateway } = await openLibrary(t);
  const highlight = "[data-annotation=highlight] > div";
  await importPdf(app);
  await app.doubleClick(row("sparse"));
  await gateway.respondWith(answering({ text: "提升了十二个点 [p.2, E1]，另见 [p.3]。" }));
  await ask(app, "zebrafish");
  await app.waitFor(text("[p.3]（本次回答没有来自第 3 页的证据）", CHAT));
  await app.click(text("p.2, E1", `${CHAT} button`));
  await coversSentence(app, ".pdf-flash");

  const { left, right, top, height } = await boxOf(app, text(SENTENCE, ".pdf-text"));
  await app.drag({ x: left + 2, y: top + height / 2 }, { x: right - 1, y: top + height / 2 });
  await app.click(text("绿色高亮"));
  await coversSentence(app, highlight);
  await app.click(text("缩放"));
  await app.click(menuItem("200%"));
  await shows(app, "[aria-label=缩放]", ["200%"]);
  await coversSentence(app, highlight);

  await app.restart();
  await goToLibrary(app);
  await app.doubleClick(row("sparse"));
  await app.click(text("p.2, E1", `${CHAT} button`));
  await coversSentence(app, highlight);
  await app.click(text("批注", "[role=tablist]"));
  await shows(app, "[aria-label=批注列表] blockquote", [SENTENCE]);

  await gateway.script({ text: "斑马鱼基准提升了十二个点。" });
  await app.fill("[aria-label=批注笔记]", "待复现");
  await app.click(text("翻译"));
  await app.waitFor(text("斑马鱼基准"));
  const [{ id: paperId }] = await app.invoke("library_list_papers");
  const [{ note, rectsJson }] = await app.invoke("library_list_paper_annotations", { paperId });
  assert.deepEqual([note, JSON.parse(rectsJson).translated], ["待复现", "斑马鱼基准提升了十二个点。"]);
});

test("a region goes to the model as a picture, and stopping keeps the partial answer", async (t) => {
  const { app, gateway } = await openLibrary(t);
  await importPdf(app);
  await app.doubleClick(row("sparse"));
  const words = await boxOf(app, text("Sparse attention", ".pdf-text"));
  await app.click(text("框选区域提问"));
  await app.drag({ x: words.left - 20, y: words.top - 20 }, { x: words.right + 20, y: words.bottom + 20 });
  await app.waitFor("img[alt=所选区域]");

  await gateway.respondWith(answering({ text: "这句话的意思是", fault: "stall_before_end" }));
  await ask(app, "解释一下");
  await app.waitFor(text("这句话", CHAT));
  await app.click(text("停止"));
  assert.match(await app.waitFor("article[aria-label=回答]"), /^这句话(的意思是|的)?$/);
  await eventually(async () => (await gateway.heldReplies()) === 0);
  const sent = JSON.stringify((await gateway.requests()).at(-1).body.messages.at(-1).content);
  assert.match(sent, /用户选中的 PDF 内容（第 1 页.*Sparse attention keeps.*data:image\/png;base64,/);
});

test("a question about several papers takes a pasted picture, and its marks lead to an attached PDF", async (t) => {
  const { app, gateway } = await openLibrary(t);
  await importBibtex(app);
  await app.rightClick(row("Dense Retrieval"));
  await app.click(menuItem("关联本地 PDF"));
  await app.answerFileDialog(app.putFile("dense.pdf", PDF));
  await app.waitFor(text("已索引 3 / 3 页", JOBS));
  await app.click(row(HTML_TITLE), { holding: "ctrl" });
  await app.click(text("跨文献问答"));

  await app.pasteScreenshot("textarea[aria-label=提问]");
  await app.waitFor("img[alt=附图]");
  await gateway.respondWith(answering({ text: "提升了十二个点 [Dense, p.2]。" }));
  await ask(app, "zebrafish");
  await app.click(text("Dense, p.2", `${CHAT} button`));
  await shows(app, "[aria-label=页码]", ["2"]);
  const sent = JSON.stringify((await gateway.requests()).at(-1).body.messages.at(-1).content);
  assert.equal(sent.match(/data:image\/png;base64,/g).length, 1);
});

test("the comparison matrix of the selected papers is a table", async (t) => {
  const { app, gateway } = await openLibrary(t);
  await importBibtex(app);
  await gateway.script({ text: `| 文献 | 局限性 |\n|---|---|\n| Dense | 未披露 |\n| ${HTML_TITLE} | 未披露 |` });
  await app.click(row("Dense Retrieval"));
  await app.press("Ctrl+A");
  await app.click(text("生成对比矩阵"));
  await app.click(inDialog("生成矩阵"));
  await shows(app, "[role=dialog] table td:first-child", ["Dense", HTML_TITLE]);
  assert.match((await gateway.requests())[0].body.messages[1].content, /《Dense Retrieval》 \(Li, Ada, 2019/);
});
