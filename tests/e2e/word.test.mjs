// The Word writing mode in the real window: a LibreOffice document on A4 pages, find and replace as tracked changes,
// a new document from each Word template, saving into the opened file, how long documents look at two window sizes
// in both themes, pagination after an edit, the page's own reader and writer when the core gives up, and the hand-off
// to the review stage.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, launch, text } from "./support/app.mjs";
import { startGateway } from "./support/gateway.mjs";
import {
  longDocx,
  openDocx,
  packageParts,
  PAGE_TEXT,
  SHEET,
  showWordMode,
  standIn,
  WRITER_SAMPLE,
} from "./support/word.mjs";

test("a LibreOffice document shows on A4 pages with its table, picture, equation and revisions", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, WRITER_SAMPLE);
  assert.deepEqual(await app.texts(`${PAGE_TEXT} h1`), ["Sample of a writer document"]);
  assert.ok((await app.count(SHEET)) >= 1);
  const width = await app.inspect(SHEET, ([sheet]) => sheet.getBoundingClientRect().width);
  assert.equal(Math.round(width), 794);
  assert.equal(await app.count(`${PAGE_TEXT} table`), 1);
  assert.ok((await app.count(`${PAGE_TEXT} img`)) >= 1);
  assert.ok((await app.count(`${PAGE_TEXT} .katex`)) >= 1);
  assert.deepEqual(await app.texts(`${PAGE_TEXT} del.word-del`), ["obsolete words"]);
  assert.ok((await app.texts(`${PAGE_TEXT} ins.word-ins`)).some((words) => words.includes("inserted")));
});

test("find and replace writes tracked changes", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, WRITER_SAMPLE);
  await app.click(`${PAGE_TEXT} h1`);
  await app.press("Ctrl+H");
  await app.fill('input[aria-label="查找"]', "Nested item");
  await app.fill('input[aria-label="替换为"]', "Inner item");
  await app.waitFor(text("1 处匹配"));
  await app.click(text("全部替换"));
  await eventually(async () => (await app.texts(`${PAGE_TEXT} ins.word-ins`)).includes("Inner item"), {
    what: "the replacement marked as inserted",
  });
  assert.ok((await app.texts(`${PAGE_TEXT} del.word-del`)).includes("Nested item"));
  await app.waitFor(text("未保存"));
});

test("a new document from each Word template is typed into, saved and opened again", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  for (const [index, template] of ["中文学位论文", "APA 7 风格英文论文"].entries()) {
    if (index === 0) await app.click(text(template));
    else {
      await app.click('[aria-label="新建文稿"]');
      await app.click(text(template, "[role=menu]"));
    }
    await app.waitFor(`${PAGE_TEXT} p`);
    await app.click(`${PAGE_TEXT} p`);
    await app.press("Ctrl+Home");
    const words = `模板${index}测试`;
    await app.type(words);
    await eventually(async () => (await app.texts(`${PAGE_TEXT} ins.word-ins`)).includes(words), {
      what: `typing into ${template}`,
    });
    await app.press("Ctrl+S");
    const path = join(app.home, `template-${index}.docx`);
    await app.answerFileDialog(path);
    await app.waitFor(text("已保存", '[aria-label="文稿状态"]'));
    await app.click('[aria-label="打开 .docx"]');
    await app.answerFileDialog(path);
    await app.waitFor(text(words, `${PAGE_TEXT} ins`));
    assert.match((await app.texts('[aria-label="文稿状态"]')).join(" "), new RegExp(`template-${index}\\.docx`));
  }
});

test("a fifty-page document at two window sizes in both themes", async (t) => {
  const app = await launch(t);
  const folder = process.env.ORVANTA_SCREENSHOTS ?? mkdtempSync(join(tmpdir(), "word-shots-"));
  const thesis = longDocx(join(app.home, "thesis-source.docx"), 50);
  await showWordMode(app);
  await openDocx(app, thesis, "thesis.docx");
  await eventually(async () => (await app.count(SHEET)) >= 50, { what: "fifty pages", timeout: 30_000 });
  const pages = await app.count(SHEET);
  assert.ok(pages >= 50 && pages <= 52, `${pages} pages`);
  for (const [width, height] of [
    [1400, 900],
    [960, 640],
  ]) {
    await app.resize(width, height);
    // Nothing of the toolbar may be cut off at the window's edge.
    const overflow = await app.evaluate(
      () =>
        [...document.querySelectorAll('[aria-label="Word 写作"] button')].filter(
          (button) => button.getBoundingClientRect().right > window.innerWidth + 0.5,
        ).length,
    );
    assert.equal(overflow, 0, `${overflow} buttons past the edge at ${width} pixels`);
    for (const theme of ["light", "dark"]) {
      await app.evaluate((theme) => document.documentElement.classList.toggle("dark", theme === "dark"), theme);
      await app.screenshot(join(folder, `word-${width}x${height}-${theme}.png`));
      // The turn of a page: the end of page one and the top of page two.
      await app.evaluate(() => (document.querySelector('[aria-label="A4 页面"]').scrollTop = 900));
      await app.screenshot(join(folder, `word-${width}x${height}-${theme}-turn.png`));
      await app.evaluate(() => (document.querySelector('[aria-label="A4 页面"]').scrollTop = 0));
    }
  }
});

test("the assistant's edits arrive as tracked changes, and those that touch a number or a citation are stopped", async (t) => {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  const edits = [
    { paragraph: "P2", original: "Plain text", revised: "Simple text", reason: "更简洁" },
    { paragraph: "P2", original: "a footnote", revised: "a footnote [3]", reason: "补引用" },
    { paragraph: "P1", original: "a writer document", revised: "2 writer documents", reason: "改数量" },
  ];
  const reply = `建议如下。\n\`\`\`json\n${JSON.stringify({ edits })}\n\`\`\``;
  await gateway.script({ when: "请润色开头", text: reply, repeat: true });
  const app = await launch(t, { env: gateway.env });
  await showWordMode(app);
  await openDocx(app, WRITER_SAMPLE);
  await app.click(text("AI 助手"));
  await app.fill(text("向写作助手提问"), "请润色开头");
  await app.press("Enter");
  await app.waitFor(text("建议如下。"), { timeout: 120_000 });
  assert.equal(await app.count('[data-edit-state="applied"]'), 1);
  assert.equal(await app.count('[data-edit-state="blocked"]'), 2);
  assert.ok((await app.texts(`${PAGE_TEXT} ins.word-ins`)).includes("Simple"));
  assert.ok((await app.texts(`${PAGE_TEXT} del.word-del`)).includes("Plain"));
  const body = (await app.texts(PAGE_TEXT)).join("\n");
  assert.ok(!body.includes("[3]") && !body.includes("2 writer documents"));
  const [context] = (await gateway.requests())
    .map(({ body }) => JSON.stringify(body))
    .filter((b) => b.includes("请润色开头"));
  assert.ok(context, "the question reached the model");
});

test("the print preview is the office suite's PDF of the document", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, WRITER_SAMPLE);
  await app.click('[aria-label="打印预览"]');
  await app.waitFor(text("Sample of a writer document", "[role=dialog] .pdf-text"), { timeout: 90_000 });
  await app.waitFor(text("由 LibreOffice", "[role=dialog]"));
});

test("a formula from the palette stands on its own line, drawn by the math typesetter", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await app.click(text("新建空白文稿"));
  await app.click(PAGE_TEXT);
  await app.click('[aria-label="插入公式"]');
  await app.click(text("分式", "[role=dialog]"));
  await app.click(text("独立成行", "[role=dialog]"));
  await app.click(text("插入", "[role=dialog] button[type=submit]"));
  await app.waitFor(`${PAGE_TEXT} .word-math-block .katex-display`);
});

test("the draft outlives a reload, and closing with unsaved changes asks first", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, WRITER_SAMPLE);
  await app.click(`${PAGE_TEXT} h1`);
  await app.press("End");
  await app.type(" kept");
  await app.waitFor(text("未保存"));
  // The draft is written a moment after the last change.
  await eventually(
    () =>
      app.evaluate(() => {
        const meta = JSON.parse(localStorage.getItem("orvanta-word-meta-v2") ?? "null");
        return meta?.dirty === true;
      }),
    { what: "the draft written" },
  );
  await app.reload();
  await app.click(text("写作舱"));
  await app.click(text("Word", '[aria-label="写作模式"]'));
  await app.waitFor(text("kept", `${PAGE_TEXT} h1 ins`));

  await app.requestClose();
  await app.waitFor(text("Word 文稿有未保存的修改"));
  await app.click(text("继续编辑"));
  await app.waitForGone(text("Word 文稿有未保存的修改"));
  assert.equal(await app.count(`${PAGE_TEXT} h1`), 1);
  await app.requestClose();
  await app.click(text("放弃修改"), { closing: true });
  assert.equal(await app.waitForExit(), 0);
});

test("a tree that an older version kept in local storage comes back when the draft database is empty", async (t) => {
  const app = await launch(t);
  await app.evaluate(() => {
    const tree = { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "older tree" }] }] };
    localStorage.setItem("orvanta-word-tiptap-doc-v2", JSON.stringify(tree));
  });
  await app.reload();
  await app.click(text("写作舱"));
  await app.click(text("Word", '[aria-label="写作模式"]'));
  await app.waitFor(text("older tree", PAGE_TEXT));
});

test("one word changed and saved changes that paragraph of the file and nothing else", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  const path = await openDocx(app, WRITER_SAMPLE);
  await app.click(text("修订"));
  await app.click(text("Plain", PAGE_TEXT));
  await app.press("Home", ..."Plain".split("").map(() => "Delete"));
  await app.type("Simple");
  await app.waitFor(text("未保存"));
  await app.press("Ctrl+S");
  await app.waitFor(text("已保存", '[aria-label="文稿状态"]'));

  const before = packageParts(WRITER_SAMPLE);
  const after = packageParts(path);
  assert.deepEqual(Object.keys(after.entries), Object.keys(before.entries));
  for (const [name, bytes] of Object.entries(before.entries)) {
    if (name !== "word/document.xml") assert.deepEqual(after.entries[name], bytes, name);
  }
  assert.equal(after.paragraphs.length, before.paragraphs.length);
  const changed = before.paragraphs.flatMap((paragraph, index) =>
    after.paragraphs[index] === paragraph ? [] : [index],
  );
  assert.equal(changed.length, 1);
  assert.match(after.paragraphs[changed[0]], /Simple/);
  assert.doesNotMatch(after.paragraphs[changed[0]], /Plain/);
});

test("replacements saved into the file are tracked changes in LibreOffice too", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  const path = await openDocx(app, WRITER_SAMPLE);
  await app.click(`${PAGE_TEXT} h1`);
  await app.press("Ctrl+H");
  await app.fill('input[aria-label="查找"]', "Second item");
  await app.fill('input[aria-label="替换为"]', "Last item");
  await app.click(text("全部替换"));
  await app.press("Escape");
  await app.click(`${PAGE_TEXT} h1`);
  await app.press("Ctrl+S");
  await app.waitFor(text("已保存", '[aria-label="文稿状态"]'));

  const folder = mkdtempSync(join(tmpdir(), "word-lo-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  execFileSync("soffice", [
    `-env:UserInstallation=file://${folder}/profile`,
    "--headless",
    "--convert-to",
    "fodt",
    "--outdir",
    folder,
    path,
  ]);
  const flat = readFileSync(join(folder, "sample.fodt"), "utf8");
  const changes = flat.slice(flat.indexOf("<text:tracked-changes"), flat.indexOf("</text:tracked-changes>"));
  for (const kind of ["insertion", "deletion"]) {
    assert.match(changes, new RegExp(`<text:${kind}>\\s*<office:change-info>\\s*<dc:creator>Velmora Zelmar<`));
  }
  assert.match(flat, /Last item/);
});

test("a file the core cannot import opens through the page's own reader, which says so", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await app.evaluate(standIn, "docx_import_ooxml", {
    ok: false,
    title: "",
    doc: null,
    inspection: null,
    error: "测试桩",
  });
  await openDocx(app, WRITER_SAMPLE);
  await app.waitFor(text("已改用页面内置转换器打开"));
  assert.deepEqual(await app.texts(`${PAGE_TEXT} h1`), ["Sample of a writer document"]);
  assert.equal(await app.count(`${PAGE_TEXT} table`), 1);
  assert.ok((await app.count(`${PAGE_TEXT} img`)) >= 1);
  assert.ok((await app.count(`${PAGE_TEXT} .katex`)) >= 1);
  assert.deepEqual(await app.texts(`${PAGE_TEXT} del.word-del`), ["obsolete words"]);
});

test("when the core writes no package, the page's writer saves a new file and leaves the opened one as it was", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  const path = await openDocx(app, WRITER_SAMPLE);
  await app.evaluate(standIn, "docx_export_ooxml", { ok: false, docx_base64: "", byte_length: 0, error: null });
  await app.click(text("Plain", PAGE_TEXT));
  await app.press("Home");
  await app.type("Kept ");
  await app.press("Ctrl+S");
  await app.waitFor(text("已改用页面内置写出器"));
  // The opened file is not the target: the user names a new one.
  const copy = join(app.home, "sample-copy.docx");
  await app.answerFileDialog(copy);
  await app.waitFor(text("已保存到 sample-copy.docx"));
  assert.deepEqual(readFileSync(path), readFileSync(WRITER_SAMPLE));
  await app.reload();
  await app.click(text("写作舱"));
  await app.click(text("Word", '[aria-label="写作模式"]'));
  await app.click('[aria-label="打开 .docx"]');
  await app.answerFileDialog(copy);
  await app.waitFor(text("Kept", `${PAGE_TEXT} ins`));
  assert.deepEqual(await app.texts(`${PAGE_TEXT} h1`), ["Sample of a writer document"]);
  assert.deepEqual(await app.texts(`${PAGE_TEXT} del.word-del`), ["obsolete words"]);
});

test("the document goes to the review stage as its shared manuscript", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, WRITER_SAMPLE);
  await app.click('[aria-label="送至审润回稿"]');
  await app.waitFor(text("sample.docx", '[aria-label="共享文稿"]'), { timeout: 30_000 });
  await app.waitFor(text("段", '[aria-label="共享文稿"]'));
});

test("typing into a page moves what follows across page breaks as a fresh layout would", async (t) => {
  const app = await launch(t);
  await showWordMode(app);
  await openDocx(app, longDocx(join(app.home, "five-source.docx"), 5), "five.docx");
  await eventually(async () => (await app.count(`${PAGE_TEXT} h1`)) === 5, { what: "five chapters" });
  // Each chapter follows a page break, so it starts its page's type area; the table before it ends on its page.
  const layout = () =>
    app.evaluate(() => {
      const sheets = [...document.querySelectorAll(".word-sheet")].map((sheet) => sheet.getBoundingClientRect());
      const body = document.querySelector('[aria-label="Word 文档正文"]');
      const onPage = (box) => sheets.findIndex((sheet) => box.top >= sheet.top && box.bottom <= sheet.bottom - 95);
      return {
        chapters: [...body.querySelectorAll("h1")].map((h1) => {
          const box = h1.getBoundingClientRect();
          const page = onPage(box);
          return [page, Math.round(box.top - sheets[page].top)];
        }),
        rows: [...body.querySelectorAll("tr")].map((row) => onPage(row.getBoundingClientRect())),
        gaps: [...body.querySelectorAll(".word-page-gap")].map((gap) => Math.round(gap.offsetHeight)),
      };
    });
  const before = await layout();
  await app.click(text("第 1 页第 1 段", PAGE_TEXT));
  await app.press("End");
  for (let line = 0; line < 12; line += 1) await app.type("补充一行用于检验分页。".repeat(4));
  await eventually(async () => (await layout()).chapters[0][0] === 0 && (await app.count(SHEET)) >= 5, {
    what: "the edit laid out",
  });
  const after = await layout();
  assert.deepEqual(
    after.chapters.map(([page]) => page),
    before.chapters.map(([page]) => page),
  );
  assert.deepEqual(
    after.chapters.map(([, top]) => top),
    before.chapters.map(([, top]) => top),
  );
  assert.ok(!after.rows.includes(-1), "every row stays inside a page's type area");
  // The draft, opened again after a reload, is laid out afresh from its first block; it must agree.
  await app.waitUntil(() => JSON.parse(localStorage.getItem("orvanta-word-meta-v2") ?? "null")?.dirty === true);
  await app.reload();
  await app.click(text("写作舱"));
  await app.click(text("Word", '[aria-label="写作模式"]'));
  await eventually(async () => JSON.stringify(await layout()) === JSON.stringify(after), {
    what: "a fresh layout equal to the one the edits left",
  });
});
