// The writing stage in the real window, with real TeX and git and a scripted gateway.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, renameSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { eventually, launch, text } from "./support/app.mjs";
import { startGateway } from "./support/gateway.mjs";
import { article, longPaper, openPaper, Paper, PREVIEW, showStage } from "./support/writing.mjs";

const DIALOG = "[role=dialog]";
const MENU = "[role=menu]";
const UNSAVED = '[role=tablist] [aria-label="未保存"]';
const inPdf = (words) => text(words, `${PREVIEW} .pdf-text`);
const tab = (name) => `[role=tab][title="${name}"]`;
const row = (name) => `[role=treeitem][data-path="${name}"]`;

async function choose(app, opener, item) {
  await app.click(text(opener));
  await app.click(text(item, MENU));
}

async function answer(app, words) {
  await app.fill(`${DIALOG} input`, words);
  await app.press("Enter");
}

test("an error leads to its line, and the mended paper compiles", async (t) => {
  const files = { "main.tex": article("Opening.\n\\input{parts/body}"), "parts/body.tex": "One.\nTwo.\nThree.\n" };
  const { app, paper } = await openPaper(t, files);
  await paper.typeAt(3, " Freshly typed.");
  assert.match(await paper.compile(), /^main\.tex 编译成功 \(pdflatex, \d+\.\ds\)$/);
  await app.waitFor(inPdf("Freshly typed."));

  paper.write("parts/body.tex", "One.\n\\nosuchcommand\nThree.\n");
  assert.equal(await paper.compile(), "main.tex 编译失败");
  await app.click(text("parts/body.tex:2"));
  await app.waitFor(`${tab("parts/body.tex")}[aria-selected=true]`);
  await paper.waitForCursor(2);
  await app.waitFor(".monaco-editor .squiggly-error");

  await choose(app, "编译选项", "自动编译");
  await paper.goToLine(2);
  await app.press("Shift+Home");
  await app.type("Mended.");
  await app.waitFor(inPdf("Mended."));
  await app.waitForGone(".monaco-editor .squiggly-error");
});

test("a new paper from each starting template shows what is typed, the Chinese one through XeLaTeX", async (t) => {
  const app = await launch(t);
  const paper = new Paper(app);
  await showStage(app);
  for (const [template, line, words, engine] of [
    ["英文论文", 22, "Entanglement", "pdflatex"],
    ["中文论文", 24, "量子纠缠", "xelatex"],
    ["Beamer 报告", 14, "Welcome", "pdflatex"],
  ]) {
    await choose(app, "新建论文", template);
    await answer(app, "我的论文");
    await paper.typeAt(line, ` ${words}`);
    assert.match(await paper.compile(), new RegExp(`编译成功 \\(${engine}`));
    await app.waitFor(inPdf(words));
    await choose(app, "工程菜单", "回到起始页");
  }
  await app.waitFor('[aria-label="最近的工程"] li:nth-child(3)');
});

test("a Beamer block's shadow does not black out its title", async (t) => {
  const block = "\\begin{frame}\\begin{block}{Title}Text.\\end{block}\\end{frame}";
  const { app, paper } = await openPaper(t, {
    "main.tex": article(block).replace("{article}", "{beamer}\\usetheme{Boadilla}"),
  });
  await paper.compile();
  await app.waitFor(inPdf("Title"));
  const blackShare = await app.inspect(`${PREVIEW} canvas`, ([canvas]) => {
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    return new Uint32Array(data.buffer).filter((pixel) => pixel === 0xff000000).length / (data.length / 4);
  });
  assert.ok(blackShare < 0.01, `${blackShare} of the page is black`);
});

test("a template is imported beside the manuscript and compiles in its own folder", async (t) => {
  const { app } = await openPaper(t, { "main.tex": article("Mine.") });
  await app.click(text("模板库与套版"));
  await app.fill(`${DIALOG} [role=searchbox]`, "elsarticle");
  await app.click(text("数字引文", DIALOG));
  await app.click(text("导入到工程"));
  await app.waitFor(text("elsarticle-template-num.tex 编译成功 (pdflatex"));
  await app.waitFor(`${PREVIEW} canvas`);
});

test("source and PDF lead to each other, and the preview keeps its place", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": longPaper(12) });
  await paper.compile();
  await paper.goToLine(28);
  await app.click(text("在 PDF 中定位"));
  await app.waitFor(text("SyncTeX 已定位到第 9 页"));
  await app.waitFor(`[data-page="9"] .pdf-flash`);

  const scrolled = () => app.inspect(`${PREVIEW} [role=document]`, ([pages]) => pages.scrollTop);
  const place = await scrolled();
  await paper.typeAt(28, " Revised.");
  await paper.compile();
  await app.waitFor(inPdf("Revised."));
  assert.ok(place > 0 && Math.abs((await scrolled()) - place) <= 1);

  await paper.goToLine(1);
  await app.doubleClick(inPdf("Words of page 9."));
  await paper.waitForCursor(28);
});

test("a compile that never ends can be stopped", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("\\def\\forever{\\forever}\\forever") });
  await app.press("Ctrl+Enter");
  await eventually(() => existsSync(paper.path("main.log")));
  await app.click(text("中止"));
  await app.waitFor(text("已中止当前 LaTeX 编译"));
  paper.write("main.tex", article("Finite."));
  assert.match(await paper.compile(), /编译成功/);
});

test("typing survives a switch of tab, stage and project, and closing the window", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("Start."), "notes.tex": "Notes.\n" });
  await paper.typeAt(3, " Before the tab.");
  await paper.open("notes.tex");
  await paper.waitForSource("Notes.");
  await paper.typeAt(1, " Before the stage.");
  await app.press("Ctrl+2");
  await app.invoke("set_project_path", { path: app.dataDir });
  await app.press("Ctrl+4");
  await paper.waitForDisk("main.tex", "Start. Before the tab.");
  await paper.waitForDisk("notes.tex", "Notes. Before the stage.");

  await paper.typeAt(1, " Before the project.");
  await choose(app, "工程菜单", "回到起始页");
  await app.waitFor(text("写作舱起始页"));
  assert.match(paper.read("notes.tex"), /Before the project/);

  await app.click(text("打开文件夹", '[data-stage="writer"]'));
  await app.answerFileDialog(dirname(app.putFile("other/main.tex", article("Another paper."))));
  await paper.waitForSource("Another paper.");
  await choose(app, "工程菜单", "paper");
  await paper.waitForSource("Before the project.");
  await paper.typeAt(1, " Before the end.");
  await app.press("Ctrl+2");
  await app.invoke("set_project_path", { path: app.dataDir });
  assert.equal(await app.quit(), 0);
  assert.match(paper.read("notes.tex"), /Before the end/);
});

test("a failed save keeps the text, stops the compile and holds the window open", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("Start.") });
  renameSync(paper.path("main.tex"), paper.path("aside"));
  mkdirSync(paper.path("main.tex"));
  await paper.typeAt(3, " Precious.");
  assert.equal(await paper.compile(), "保存未落盘修改失败，已取消本次编译");
  await app.waitFor(text("main.tex 保存失败"));
  await app.waitFor(UNSAVED);

  await app.requestClose();
  await app.click(text("继续编辑", DIALOG));
  rmSync(paper.path("main.tex"), { recursive: true });
  renameSync(paper.path("aside"), paper.path("main.tex"));
  await app.press("Ctrl+S");
  await paper.waitForDisk("main.tex", "Start. Precious.");
  await app.waitForGone(UNSAVED);
});

test("changes on disk reach a clean tab, and are asked about under unsaved edits", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("Start."), "notes.tex": "Notes.\n" });
  // The echo of the save arrives after more has been typed.
  await paper.typeAt(3, " Saved.");
  await app.press("Ctrl+S");
  await app.type(" Later.");
  await paper.waitForDisk("main.tex", "Start. Saved. Later.");
  await app.waitForGone(UNSAVED);

  paper.write("main.tex", article("Written in place."));
  await paper.waitForSource("Written in place.");
  paper.write("next", article("Replaced by rename."));
  renameSync(paper.path("next"), paper.path("main.tex"));
  await paper.waitForSource("Replaced by rename.");

  // Nothing is saved while the stage is hidden, so the edits are still unsaved when the disk changes.
  async function underUnsavedEdits(words, change) {
    await paper.typeAt(3, words);
    await app.press("Ctrl+2");
    change();
    await app.press("Ctrl+4");
  }
  await underUnsavedEdits(" Mine.", () => paper.write("main.tex", article("Theirs.")));
  await app.waitFor(text("main.tex 已在磁盘上被修改"));
  await app.press("Ctrl+S");
  await app.click(text("载入磁盘版本"));
  await paper.waitForSource("Theirs.");
  assert.equal(paper.read("main.tex"), article("Theirs."));

  await paper.open("notes.tex");
  await paper.waitForSource("Notes.");
  rmSync(paper.path("notes.tex"));
  await app.waitForGone(tab("notes.tex"));
  await underUnsavedEdits(" Mine again.", () => rmSync(paper.path("main.tex")));
  await app.click(text("保留我的修改"));
  await paper.waitForDisk("main.tex", "Theirs. Mine again.");
});

test("files are made, renamed, dragged, copied and deleted, and open tabs follow", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("Start.") });
  await app.click(text("新建文件夹"));
  await answer(app, "章节");
  await app.click(text("新建文件"));
  await answer(app, "draft.tex");
  await app.waitFor(`${tab("draft.tex")}[aria-selected=true]`);
  await paper.typeAt(1, "Unsaved while it moves.");

  await app.drag(row("draft.tex"), row("章节"));
  await app.rightClick(row("章节/draft.tex"));
  await app.click(text("重命名", MENU));
  await answer(app, "intro.tex");
  await app.waitFor(tab("章节/intro.tex"));
  await app.rightClick(row("章节"));
  await app.click(text("创建副本", MENU));
  await paper.waitForDisk("章节-copy/intro.tex", "Unsaved while it moves.");
  assert.ok(!existsSync(paper.path("draft.tex")));

  await app.rightClick(row("章节"));
  await app.click(text("删除", MENU));
  await app.click(text("删除", `${DIALOG} footer`));
  await app.waitForGone(tab("章节/intro.tex"));
  assert.ok(!existsSync(paper.path("章节")));
});

test("editor settings apply and are remembered, Vim's keys among them", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("Unwanted.\n\\begin{quote}\nKept.\n\\end{quote}") });
  await paper.goToLine(3);
  await app.click(text("LaTeX 与编辑器设置"));
  await app.click(text("外观"));
  await app.fill('[aria-label="字号"]', "18");
  await app.click(text("编辑"));
  await app.fill('[aria-label="缩进宽度"]', "4");
  await app.click('[aria-label="保存时格式化"]');
  await app.click('[aria-label="Vim 模式"]');
  await app.click(text("完成"));

  await app.restart();
  await showStage(app);
  await app.click(text(paper.folder));
  await app.waitFor(text("--NORMAL--"));
  assert.equal(await app.inspect(".view-lines", ([lines]) => getComputedStyle(lines).fontSize), "18px");
  await app.press("d", "d", ":");
  await app.type("w");
  await app.press("Enter");
  await paper.waitForDisk("main.tex", article("\\begin{quote}\n    Kept.\n\\end{quote}"));
});

test("changes are compared, staged and committed", async (t) => {
  const { app, paper } = await openPaper(t, { "main.tex": article("First draft."), "notes.tex": "Notes.\n" });
  const git = (...args) => execFileSync("git", args, { cwd: paper.folder, encoding: "utf8" });
  app.putFile(".gitconfig", "[user]\nname = Ada\nemail = ada@example.org\n");
  async function commit(message) {
    await app.fill(text("提交说明"), message);
    await app.press("Ctrl+Enter");
    await app.waitFor(text(message, '[aria-label="提交历史"]'));
  }
  async function assertDiff(section, shown, hidden) {
    await app.click(text("main.tex", `[aria-label="${section}"]`));
    await eventually(async () => {
      const added = await app.texts('[aria-label="差异"] .modified .view-line');
      return added.some((line) => line.includes(shown) && !line.includes(hidden));
    });
    await app.waitFor('[aria-label="差异"] .char-insert');
  }
  await app.click(text("Git"));
  await app.click(text("初始化 Git 仓库"));
  await app.waitFor(text("暂存全部并提交"));
  await commit("初稿");

  await paper.typeAt(3, " Staged.");
  await app.click(text("暂存 main.tex"));
  await app.waitFor('[aria-label="已暂存"]');
  await paper.typeAt(3, " Unstaged.");
  await assertDiff("更改", "Unstaged.", "no such words");
  await assertDiff("已暂存", "Staged.", "Unstaged.");
  await commit("第二稿");
  assert.equal(git("show", "HEAD:main.tex"), article("First draft. Staged."));

  await app.click(tab("main.tex"));
  await app.click(text("放弃 main.tex"));
  await app.click(text("放弃更改", `${DIALOG} footer`));
  await eventually(async () => !(await paper.source()).includes("Unstaged."));
  assert.equal(git("status", "--porcelain"), "");
});

const call = (name, args = {}) => ({ name, arguments: args });

async function openWithAssistant(t, files, ...replies) {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  await gateway.script(...replies);
  const { app, paper } = await openPaper(t, files, { env: gateway.env });
  await app.click(text("AI 助手"));
  const ask = async (question) => {
    await app.fill(text("向助手提问"), question);
    await app.press("Enter");
  };
  return { app, paper, gateway, ask };
}

test("the assistant edits and compiles, and undo restores the file even after a restart", async (t) => {
  const { app, paper, gateway, ask } = await openWithAssistant(
    t,
    { "main.tex": article("A rough sentence.") },
    {
      toolCalls: [call("write_file", { path: "../escape.tex", content: "x" }), call("read_file", { path: "main.tex" })],
    },
    { toolCalls: [call("edit_file", { path: "main.tex", old_text: "rough", new_text: "polished" }), call("compile")] },
    { text: "已润色这句话。" },
  );
  await paper.typeAt(3, " Mine.");
  await ask("请润色");
  await app.waitFor(text("已润色这句话。"));
  assert.equal(paper.read("main.tex"), article("A polished sentence. Mine."));
  await app.waitFor(inPdf("A polished sentence."));
  const answers = (await gateway.requests()).at(-1).body.messages.filter(({ role }) => role === "tool");
  assert.match(
    answers.map(({ content }) => content).join("|"),
    /^失败: .*\|[^|]*Mine\.[^|]*\|已写入.*\|main\.tex 编译成功/,
  );
  assert.ok(!existsSync(paper.path("../escape.tex")));

  await app.restart();
  await showStage(app);
  await app.click(text(paper.folder));
  await app.click(text("AI 助手"));
  await app.click(text("查看 main.tex 的差异"));
  await app.waitFor('[aria-label="差异"] .char-insert');
  await app.click(text("撤销", '[aria-label="差异"]'));
  await app.waitFor(text("已撤销"));
  assert.equal(paper.read("main.tex"), article("A rough sentence. Mine."));
});

test("the assistant cites a paper of the library", async (t) => {
  const { app, paper, gateway, ask } = await openWithAssistant(t, { "main.tex": article("Text.") });
  await app.invoke("library_import_bibtex", {
    bibText: "@article{ada1843, title={Notes on the Engine}, author={Ada King}, year={1843}}",
  });
  await gateway.respondWith(({ body: { messages } }) => {
    const { role, content } = messages.at(-1);
    if (role === "user") return { toolCalls: [call("search_library", { query: "engine" })] };
    if (!content.startsWith("[")) return { text: "已加入文献。" };
    return { toolCalls: [call("add_citation", { paper_id: JSON.parse(content)[0].paper_id, path: "refs.bib" })] };
  });
  await ask("引用那篇笔记");
  await app.waitFor(text("已加入文献。"));
  assert.match(paper.read("refs.bib"), /Notes on the Engine/);

  await paper.typeAt(3, " \\cite");
  await app.type("{");
  await app.waitFor(text("ada1843", ".suggest-widget"));
  await app.click(text("撤销"));
  await eventually(() => !existsSync(paper.path("refs.bib")));
});

test("the agent adapts a copy of the manuscript to a template", async (t) => {
  const preamble = "\\documentclass{elsarticle}";
  const original = article("My own words.");
  const reply = { when: "导言区", text: `\`\`\`latex\n${preamble}\n\`\`\``, repeat: true };
  const { app, paper } = await openWithAssistant(t, { "main.tex": original }, reply);
  await app.click(text("模板库与套版"));
  await app.click(text("数字引文", DIALOG));
  await app.click(text("为当前稿件套版"));
  await app.waitFor(inPdf("My own words."), { timeout: 120_000 });
  const copy = readdirSync(paper.folder).find((name) => name.startsWith("formatted-"));
  assert.equal(paper.read(join(copy, "main.tex")), original.replace("\\documentclass{article}", `${preamble}\n`));
  assert.equal(paper.read("main.tex"), original);
});

test("the assistant answers in words where tools are refused, and can be stopped", async (t) => {
  const { app, gateway, ask } = await openWithAssistant(
    t,
    { "main.tex": article("Text.") },
    { whenBody: '"tools"', when: "第一问", status: 400, body: "tools are not supported", repeat: true },
    { when: "第一问", text: "只能口头建议。" },
    { when: "第二问", fault: "hang" },
  );
  await ask("第一问");
  await app.waitFor(text("只能口头建议。"));
  await app.waitFor(text("发送"));
  await ask("第二问");
  await eventually(async () => (await gateway.heldReplies()) === 1);
  await app.click(text("停止"));
  await app.waitFor(text("已停止"));
  await eventually(async () => (await gateway.heldReplies()) === 0);
});
