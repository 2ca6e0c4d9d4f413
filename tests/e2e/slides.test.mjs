// The slide stage with the real agent behind a scripted gateway: pages that appear while the agent writes them, pins
// that become a request, the PDF, the offline presentation and the presenter, the deck's files, the online material
// of a chosen paper, and how a long deck looks.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, isAbsolute, join } from "node:path";
import { test } from "node:test";
import { eventually, text } from "./support/app.mjs";
import { call, lastPrompt, say, SLOW, turnEndsWith } from "./support/research.mjs";
import { exportAs, notes, openSlides, PRESENTER, presenterMoves, slide, THUMBNAILS } from "./support/slides.mjs";

const VIEWS = "[data-stage]:not([inert]) [aria-label=幻灯片视图]";
const FILES = "[data-stage]:not([inert]) [aria-label=幻灯片文件]";
const MATERIALS = "[data-stage]:not([inert]) [aria-label=素材]";
/** Where the pictures of the long deck go, to be looked at. */
const SHOTS = process.env.ORVANTA_SHOTS ?? mkdtempSync(join(tmpdir(), "slides-"));

const TITLES = ["图网络预测分子性质", "方法：等变消息传递", "结果：误差降低 18%"];

/** In the page: drops a file of that many megabytes on the message box, as another program would. */
function dropLarge(name, megabytes) {
  const box = document.querySelector("[data-stage]:not([inert]) textarea[aria-label=给智能体的消息]");
  const carried = new DataTransfer();
  carried.items.add(new File([new Uint8Array(megabytes * 1024 * 1024)], name));
  box.dispatchEvent(new DragEvent("dragover", { dataTransfer: carried, bubbles: true, cancelable: true }));
  box.dispatchEvent(new DragEvent("drop", { dataTransfer: carried, bubbles: true, cancelable: true }));
}

/** Light and dark, at the largest and the smallest window that the stage is drawn for. */
async function shootBoth(app, name, shown) {
  mkdirSync(SHOTS, { recursive: true });
  for (const theme of ["light", "dark"]) {
    await app.evaluate((theme) => {
      document.documentElement.classList.toggle("dark", theme === "dark");
    }, theme);
    for (const [width, height] of [
      [1400, 900],
      [960, 640],
    ]) {
      await app.resize(width, height);
      await app.waitFor(shown);
      await new Promise((done) => setTimeout(done, 800));
      await app.screenshot(join(SHOTS, `${name}-${theme}-${width}.png`));
    }
  }
}

test("a deck grows while the agent writes it, a pin becomes a request, and the deck presents itself", async (t) => {
  const { app, gateway, path } = await openSlides(t);
  const write = (file, content) => call("write", { filePath: path(file), content });
  await gateway.script(
    ...TITLES.map((title, index) => write(`svg_output/slide_0${index + 1}.svg`, slide(title, index + 1))),
    write("notes/total.md", notes(TITLES)),
    { text: "三页已写好" },
  );
  // Sources may be up to 32 MB, style screenshots up to 16 MB.
  for (const [name, megabytes] of [
    ["paper.pdf", 33],
    ["style.png", 17],
  ]) {
    await app.evaluate(dropLarge, name, megabytes);
    await app.waitFor(text(`${name} 超过`));
  }
  await say(app, "把论文做成汇报");
  await turnEndsWith(app, "三页已写好");
  await eventually(async () => (await app.count(THUMBNAILS)) === 3, { timeout: 30_000 });
  await app.waitFor(text("讲稿第 1 页"));

  // The engine checks the pages and builds the PowerPoint file, whose text stays text.
  await app.click(text("渲染检查"));
  await app.waitFor("[data-stage]:not([inert]) [aria-label=渲染检查结果]", SLOW);
  const pptx = await exportAs(app, "导出 PPTX", ".pptx");
  const folder = mkdtempSync(join(tmpdir(), "slides-pptx-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  execFileSync(
    "soffice",
    [
      "--headless",
      `-env:UserInstallation=file://${folder}/profile`,
      "--convert-to",
      "pdf",
      "--outdir",
      folder,
      isAbsolute(pptx) ? pptx : path(pptx),
    ],
    { stdio: "ignore", timeout: 120_000 },
  );
  const words = execFileSync("pdftotext", [join(folder, `${basename(pptx, ".pptx")}.pdf`), "-"], { encoding: "utf8" });
  for (const title of TITLES) assert.ok(words.includes(title), `${title} is not text in the PowerPoint file`);

  // The PDF is drawn by the engine from the pages: a wide-screen page a slide, the titles as text, every face inside.
  const pdf = path(await exportAs(app, "导出 PDF", ".pdf"));
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  assert.match(info, /^Pages:\s+3$/m);
  assert.match(info, /^Page size:\s+960 x 540 pts/m);
  const pdfWords = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
  for (const title of TITLES) assert.ok(pdfWords.includes(title), `${title} is not text in the PDF`);
  assert.doesNotMatch(execFileSync("pdffonts", [pdf], { encoding: "utf8" }), / no +(yes|no) +(yes|no) +\d/);

  // The file browser lists the deck's files; clearing one says so, and asking again finds it missing.
  await app.click(text("文件", VIEWS));
  for (const file of ["slide_01.svg", "total.md", "slide-01.png", basename(pdf)]) await app.waitFor(text(file, FILES));
  await app.click(`${FILES} button[aria-label="删除 preview/slide-01.png"]`);
  await app.click(text("删除", "[role=dialog] footer"));
  await app.waitFor(text("已删除 preview/slide-01.png"));
  await app.waitForGone(text("slide-01.png", FILES));
  assert.equal(await app.count(`${FILES} button[aria-label="删除 output/${basename(pdf)}"]`), 0, "exports stay");
  const again = await app.invoke("ppt_engine_remove_deck_files", {
    workspaceDir: path(""),
    deckDir: ".",
    deckRelPaths: ["preview/slide-01.png", "./preview/slide-02.png"],
  });
  assert.equal(again, 1, "only the second preview was still there");
  await app.click(text("幻灯片", VIEWS));

  await app.click(text("第 2 页", THUMBNAILS));
  await app.click("[data-stage]:not([inert]) [aria-label=在此处添加批注]");
  await app.fill("textarea[aria-label='批注 1']", "把标题改短一些");
  await gateway.script({ text: "已按批注修改" });
  await app.click(text("发给智能体修改"));
  await turnEndsWith(app, "已按批注修改");
  assert.match(await lastPrompt(gateway), /第 2 页（svg_output\/slide_02\.svg）坐标 \(\d+, \d+\) 附近：把标题改短一些/);
  // The deck as it was before the request is kept, and can be had back.
  const [before] = readdirSync(path("deck-history"));
  assert.match(before, /批注修改前$/);
  assert.ok(existsSync(path(`deck-history/${before}/svg_output/slide_02.svg`)));
  await app.click(text("历史"));
  await app.click(text("恢复", "[aria-label=快照与历史]"));
  await app.click(text("恢复此快照"));
  await eventually(() => readdirSync(path("deck-history")).some((name) => name.endsWith("恢复前")));
  await app.press("Escape");

  assert.equal(await exportAs(app, "离线演示", ".html"), "exports/默认研究项目-slides.html");
  const html = readFileSync(path("exports/默认研究项目-slides.html"), "utf8");
  assert.match(html, /default-src 'none'/);
  assert.match(html, /@font-face\{font-family:"Noto Sans SC";src:url\(data:font\/woff2;base64,/);
  assert.doesNotMatch(html, /url\((?!data:)/);
  for (const title of TITLES) assert.ok(html.includes(title), title);
  // The file draws its slides in the web view by itself: its fonts come from inside it, as nothing else may.
  const shown = await app.evaluate(async (source) => {
    const frame = document.createElement("iframe");
    frame.style.cssText = "position:fixed;left:0;top:0;width:640px;height:360px";
    document.body.append(frame);
    frame.srcdoc = source;
    await new Promise((done) => frame.addEventListener("load", done, { once: true }));
    const inside = frame.contentDocument;
    await Promise.all([...inside.fonts].map((face) => face.load().catch(() => null)));
    const shown = {
      slides: inside.querySelectorAll(".slide svg").length,
      fonts: [...inside.fonts].filter((face) => face.status === "loaded").length,
    };
    frame.remove();
    return shown;
  }, html);
  assert.equal(shown.slides, 3);
  assert.ok(shown.fonts > 0, "no embedded font loaded");

  await app.click(text("放映"));
  await app.waitFor(text("讲稿第 2 页", PRESENTER));
  await app.press("ArrowRight");
  await app.waitFor(text("3 / 3", PRESENTER));
  await app.waitFor(text("讲稿第 3 页", PRESENTER));
  await app.press("Home");
  await app.waitFor(text("1 / 3", PRESENTER));
  await app.press("t");
  await app.waitFor(text("00:02", PRESENTER), { timeout: 10_000 });
  await app.press("Escape");
  await app.waitForGone(PRESENTER);
});

const ARXIV_ID = "2401.12345";
const FIGURE = `<svg xmlns="http://www.w3.org/2000/svg" width="320" height="180"><rect width="320" height="180" fill="#2F6FB2"/></svg>`;
/** The paper's open HTML version, as the arXiv HTML view serves it. */
const ARXIV_PAGE = `<html><body><h2>1 Introduction</h2><p>Equivariant message passing lowers the error by 18 percent.</p>
<figure class="ltx_figure"><img src="${ARXIV_ID}v1/x1.svg" width="320" height="180">
<figcaption>Figure 1: Overview of the equivariant message passing pipeline.</figcaption></figure>
<figure class="ltx_table"><figcaption>Table 1: Mean absolute error.</figcaption>
<table><tr><th>Model</th><th>MAE</th></tr><tr><td>Ours</td><td>0.12</td></tr></table></figure></body></html>`;
const arxiv = (url) => {
  if (url.pathname === `/html/${ARXIV_ID}`) return ARXIV_PAGE;
  if (url.pathname === `/html/${ARXIV_ID}v1/x1.svg`) return FIGURE;
};

test("a paper sent from the library leaves its online material in the workspace for the agent", async (t) => {
  const { app, gateway, path } = await openSlides(t, { services: { "arxiv.org": arxiv } });
  const paper = await app.invoke("library_upsert_paper", {
    paper: { title: "Equivariant message passing for molecules", authors: ["Ada Ling"], arxiv_id: ARXIV_ID },
  });
  await app.reload();
  await app.press("Ctrl+2");
  await app.rightClick(text(paper.title, "[role=grid]"));
  await app.click(text("做成学术 PPT", "[role=menu]"));
  await app.click(text("素材", VIEWS));
  await app.waitFor(text("已保存", MATERIALS), SLOW);
  await app.waitFor(text("1 张原图", MATERIALS));

  const file = `ppt-materials/sources/${encodeURIComponent(paper.id)}.json`;
  const source = JSON.parse(readFileSync(path(file), "utf8"));
  assert.equal(source.version_url, `https://arxiv.org/html/${ARXIV_ID}v1`);
  assert.deepEqual(source.tables, [
    [
      "Table 1: Mean absolute error.",
      [
        ["Model", "MAE"],
        ["Ours", "0.12"],
      ],
    ],
  ]);
  assert.match(source.text, /lowers the error by 18 percent/);
  const [figure] = source.figures;
  assert.equal(figure.image_url, `https://arxiv.org/html/${ARXIV_ID}v1/x1.svg`);
  assert.deepEqual([...readFileSync(path(figure.local_path)).subarray(1, 4)], [...Buffer.from("PNG")]);

  // The stage hears of new media settings at once, and the image model typed here goes to the agent.
  await app.evaluate(() => {
    const settings = { unsplash_has_key: true, pexels_has_key: false, image_model: "gateway-image" };
    window.dispatchEvent(new CustomEvent("nerith-media-settings-updated", { detail: settings }));
  });
  await app.waitFor(text("Unsplash 已配置", MATERIALS));
  await app.fill(`${MATERIALS} input[placeholder=gateway-image]`, "flux-test");
  await shootBoth(app, "slides-materials", text("已保存", MATERIALS));
  await gateway.script({ text: "素材已读" });
  await say(app, "先读一下素材");
  await turnEndsWith(app, "素材已读");
  const prompt = await lastPrompt(gateway);
  assert.ok(prompt.includes(file), prompt);
  assert.ok(prompt.includes('model 参数传 \\"flux-test\\"'), prompt);
  assert.ok(prompt.includes("可用的图库：Unsplash"), prompt);
});

test("a twenty-slide deck in light and dark, large and small", async (t) => {
  const { app, path } = await openSlides(t);
  const titles = Array.from({ length: 20 }, (_, index) => `${TITLES[index % 3]}（${index + 1}）`);
  titles.forEach((title, index) =>
    app.putFile(path(`svg_output/slide_${String(index + 1).padStart(2, "0")}.svg`), slide(title, index + 1)),
  );
  app.putFile(path("notes/total.md"), notes(titles));
  await app.press("Ctrl+1", "Ctrl+6");
  await eventually(async () => (await app.count(THUMBNAILS)) === 20, { timeout: 30_000 });
  await shootBoth(app, "slides", text("讲稿第 1 页"));
  await app.click(text("文件", VIEWS));
  await shootBoth(app, "slides-files", text("slide_20.svg", FILES));
  await app.click(text("幻灯片", VIEWS));

  // A thirty-slide deck: moving to a slide that is already drawn shows it in the next frame.
  for (let number = 21; number <= 30; number++)
    app.putFile(path(`svg_output/slide_${number}.svg`), slide(`第 ${number} 页`, number));
  await app.press("Ctrl+1", "Ctrl+6");
  await eventually(async () => (await app.count(THUMBNAILS)) === 30, { timeout: 30_000 });
  await app.click(text("放映"));
  await app.waitFor(text("1 / 30", PRESENTER));
  await app.screenshot(join(SHOTS, "slides-presenter.png"));
  const moves = await app.evaluate(presenterMoves);
  assert.ok(
    moves.every(({ moved }) => moved),
    JSON.stringify(moves),
  );
  const times = moves.map(({ ms }) => ms).sort((a, b) => a - b);
  t.diagnostic(
    `presenter move to the next frame: median ${times[14].toFixed(1)} ms, slowest ${times.at(-1).toFixed(1)} ms`,
  );
});
