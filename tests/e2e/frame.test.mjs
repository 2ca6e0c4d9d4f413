// The frame around the stages: first start, research projects, the account, the palette and render requests.
import { strToU8, zipSync } from "fflate";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { eventually, launch, text } from "./support/app.mjs";
import { ACCOUNT, startGateway } from "./support/gateway.mjs";
import { typeset } from "./support/typeset.mjs";

const DEFAULT_PROJECT = "默认研究项目";
const DIALOG = "[role=dialog]";

const inHeader = (words) => text(words, "header");
const inDialog = (words) => text(words, DIALOG);
const activeIs = (app, name) => app.waitFor(text(name, "[aria-label=切换研究项目]"));
const isDark = (app) => app.evaluate(() => document.documentElement.classList.contains("dark"));

async function storedNames(app) {
  return (await app.invoke("library_list_research_projects")).map((project) => project.name).sort();
}

async function bindFolder(app, folder) {
  await app.click(inHeader("打开文件夹"));
  await app.answerFileDialog(folder);
}

async function runInPalette(app, query) {
  await app.press("Ctrl+K");
  await app.waitFor(`${DIALOG} input`);
  await app.type(query);
  await app.press("Enter");
}

/** A web view under automation opens no chooser for a file input, so the file is handed to the input directly. */
function importPackage(app, documents) {
  const files = Object.entries(documents).map(([name, value]) => [`${name}.json`, strToU8(JSON.stringify(value))]);
  const choose = (bytes) => {
    const chosen = new DataTransfer();
    chosen.items.add(new File([Uint8Array.from(bytes)], "project.zip"));
    const input = document.querySelector("header input[type=file]");
    input.files = chosen.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  };
  return app.evaluate(choose, [...zipSync(Object.fromEntries(files))]);
}

test("the first start makes the default project, says what to do next, and loads no heavy library", async (t) => {
  const app = await launch(t);
  await activeIs(app, DEFAULT_PROJECT);
  await app.waitFor(text("登录并选择模型"));
  assert.equal(await app.count(inHeader("删除当前研究项目")), 0);

  await app.click(text("先导入文献"));
  await app.waitFor("[data-stage=library] button");
  const loaded = await app.evaluate(() => ({
    pdf: "pdfjsLib" in window,
    editor: "MonacoEnvironment" in window,
    maths: [...document.fonts].some((font) => font.family.includes("KaTeX")),
  }));
  assert.deepEqual(loaded, { pdf: false, editor: false, maths: false });

  await app.restart();
  await activeIs(app, DEFAULT_PROJECT);
  assert.deepEqual(await storedNames(app), [DEFAULT_PROJECT]);
});

test("a project is created in a chosen place, and becomes the core's project root", async (t) => {
  const app = await launch(t);
  const parent = dirname(app.putFile("papers/taken"));
  await app.click(inHeader("新建"));
  await app.fill(inDialog("项目名称"), "a/b");
  await app.press("Enter");
  await app.waitFor(inDialog("研究项目名称包含非法路径穿越或分隔符字符"));

  await app.click(inDialog("更改位置"));
  await app.answerFileDialog(parent);
  await app.fill(inDialog("项目名称"), "taken");
  await app.press("Enter");
  await app.waitFor(inDialog("目标文件夹已存在"));

  await app.fill(inDialog("项目名称"), " Quantum RL 2026 ");
  await app.click(inDialog("标准论文工程模板"));
  await app.click(inDialog("创建项目"));
  await app.waitFor(text("已创建并切换至工作文件夹「Quantum RL 2026」"));
  await activeIs(app, "Quantum RL 2026");
  assert.equal(
    await app.invoke("read_file", { path: "BRIEF.md" }),
    readFileSync(join(app.home, "papers/Quantum_RL_2026/BRIEF.md"), "utf8"),
  );
  assert.deepEqual(await storedNames(app), ["Quantum RL 2026", DEFAULT_PROJECT]);
});

test("a folder is bound once, untouched, and outlives its project", async (t) => {
  const app = await launch(t);
  const folder = dirname(app.putFile("thesis/notes.txt", "mine"));
  await bindFolder(app, folder);
  await app.waitFor(text("已绑定本地工作文件夹「thesis」（零目录侵入）"));
  await eventually(async () => (await app.invoke("read_file", { path: "notes.txt" })) === "mine");

  await app.click(inHeader("切换研究项目"));
  await app.click(text(DEFAULT_PROJECT, "[role=listbox]"));
  await activeIs(app, DEFAULT_PROJECT);
  await bindFolder(app, folder);
  await app.waitFor(text("已切换至工作文件夹「thesis」"));

  await bindFolder(app, "/etc");
  await app.waitFor(text("绑定文件夹失败: 拒绝使用系统敏感目录作为研究项目工作区"));
  await activeIs(app, "thesis");
  assert.deepEqual(await storedNames(app), ["thesis", DEFAULT_PROJECT]);

  await app.click(inHeader("删除当前研究项目"));
  await app.click(inDialog("移除"));
  await app.waitFor(text("已删除研究项目「thesis」"));
  await activeIs(app, DEFAULT_PROJECT);
  assert.deepEqual(await storedNames(app), [DEFAULT_PROJECT]);
  assert.deepEqual(readdirSync(folder), ["notes.txt"]);
});

test("a project package is imported with its blueprint, or not at all", async (t) => {
  const app = await launch(t);
  const manifest = { schemaVersion: 1 };
  const project = { projectId: "proj-guest", name: "外来课题", createdAt: 1_700_000_000_000 };
  await activeIs(app, DEFAULT_PROJECT);

  const refusals = [
    [{ manifest: { schemaVersion: 2 }, project }, "不支持的项目归档 schemaVersion=2"],
    [{ manifest, project: { ...project, workspaceDir: "/etc" } }, "拒绝使用系统敏感目录"],
    [{ manifest, project, blueprint: { id: "a/b" } }, "论文蓝图 ID包含非法路径字符"],
  ];
  for (const [documents, reason] of refusals) {
    await importPackage(app, documents);
    await app.waitFor(text(`导入失败（未覆盖当前项目）: ${reason}`));
    assert.deepEqual(await storedNames(app), [DEFAULT_PROJECT]);
  }

  await importPackage(app, { manifest, project, blueprint: { id: "plan", stage: "draft" } });
  await activeIs(app, "外来课题");
  const { projectId, stage } = await app.invoke("library_get_paper_blueprint", { blueprintId: "plan" });
  assert.deepEqual([projectId, stage], ["proj-guest", "draft"]);
});

test("the palette works by keyboard; theme and project survive a restart, and corrupt values fall back", async (t) => {
  const app = await launch(t);
  await activeIs(app, DEFAULT_PROJECT);
  await importPackage(app, { manifest: { schemaVersion: 1 }, project: { projectId: "newer", name: "较新的课题" } });
  await activeIs(app, "较新的课题");

  await app.press("Ctrl+K");
  await app.waitFor(`${DIALOG} input`);
  await app.press("ArrowUp");
  await app.waitFor(text("检索扩展与 MCP 配置", "[role=option][aria-selected=true]"));
  await app.type("no such thing");
  await app.waitFor(inDialog("没有找到与 “no such thing” 匹配"));
  await app.press("Ctrl+K");
  await app.waitForGone(DIALOG);

  await runInPalette(app, "MCP asta");
  await app.waitFor(inDialog("Velmora 账号与模型设置"));
  const stageBefore = await app.texts("nav [aria-current]");
  await app.press("Ctrl+2", "Ctrl+K", "Escape");
  await app.waitForGone(DIALOG);
  assert.deepEqual(await app.texts("nav [aria-current]"), stageBefore);
  await app.press("Ctrl+2");
  await app.waitFor("[data-stage=library]");

  await runInPalette(app, "theme");
  await runInPalette(app, "project 默认");
  await activeIs(app, DEFAULT_PROJECT);
  await app.restart();
  await activeIs(app, DEFAULT_PROJECT);
  assert.equal(await isDark(app), true);

  await app.evaluate(() => {
    for (const key of ["theme", "orvanta-active-project-id", "orvanta-project-task-papers"]) localStorage[key] = "{[";
  });
  await app.reload();
  await activeIs(app, (await app.invoke("library_list_research_projects"))[0].name);
  assert.equal(await isDark(app), false);
});

test("signing in, choosing models and signing out; the account's pages open in the browser", async (t) => {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  const app = await launch(t, {
    env: gateway.env,
    prepare(app) {
      const browser = app.putFile("bin/xdg-open", '#!/bin/sh\necho "$1" >"$HOME/opened"\n', 0o755);
      app.env = { ...app.env, PATH: `${dirname(browser)}:${process.env.PATH}` };
    },
  });
  await app.click(text("选择模型"));
  await app.click(inDialog("使用 Velmora 账号"));
  await app.click(inDialog("登录 Velmora 账号"));
  await app.waitFor(inDialog("请输入 Velmora 账号和密码"));
  await app.fill(inDialog("账号 / 邮箱"), ACCOUNT.username);
  await app.fill(inDialog("登录密码"), "wrong");
  await app.press("Enter");
  await app.waitFor(inDialog("登录失败，请检查账号或密码是否正确。"));
  await app.fill("input[name=password]", ACCOUNT.password);
  await app.press("Enter");
  await app.waitFor(inDialog("已连接官方云端"));
  await app.waitFor(inDialog("$2.50"));

  await app.click(inDialog("充值额度"));
  const topUpPage = new URL("/topup", gateway.url).href;
  await eventually(() => readFileSync(join(app.home, "opened"), "utf8").trim() === topUpPage);

  await app.click(inDialog("日常快速模型"));
  await app.click(text("scholar-pro", "[aria-label=模型目录]"));
  await app.click(inDialog("保存模型设置"));
  await app.waitForGone(DIALOG);
  assert.equal(await app.count(text("欢迎使用 Velmora Zelmar")), 0);

  await app.restart();
  const { fast_model, pro_model, has_api_key } = await app.invoke("llm_get_config");
  assert.deepEqual([fast_model, pro_model, has_api_key], ["scholar-pro", "deepseek-v4.1-flash-1214", true]);
  await app.click(text("模型", "nav"));
  await app.waitFor(inDialog("$2.50"));
  await app.click(inDialog("退出"));
  await app.waitFor(inDialog("使用 Velmora 账号"));
  assert.equal((await app.invoke("llm_get_config")).has_api_key, false);
});

test("the stock photo tab keeps its keys in the keyring, clears them and tells the page", async (t) => {
  const app = await launch(t);
  const secret = (account) =>
    app.desktop.run("secret-tool", "lookup", "service", "com.orvanta.desktop", "username", account).catch(() => "");
  const profileHolds = (words) =>
    readdirSync(app.home, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile())
      .some((entry) => readFileSync(join(entry.parentPath, entry.name)).includes(words));
  await app.evaluate(() => {
    window.mediaNotices = [];
    window.addEventListener("nerith-media-settings-updated", ({ detail }) => window.mediaNotices.push(detail));
  });

  await app.click(text("模型", "nav"));
  await app.click(inDialog("摄影图库（可选）"));
  assert.deepEqual(await app.inspect("input[name$=-key]", (inputs) => inputs.map((input) => input.placeholder)), [
    "可选填入",
    "可选填入",
  ]);
  await app.fill(inDialog("Unsplash Access Key"), "  unsplash-key-0001 ");
  await app.fill(inDialog("Pexels API Key"), "pexels-key-0001");
  await app.click(inDialog("保存图库设置"));
  await app.waitFor(text("图库素材配置已保存"));
  assert.equal(await secret("media_unsplash_api_key"), "unsplash-key-0001");
  assert.equal(await secret("media_pexels_api_key"), "pexels-key-0001");
  assert.equal(profileHolds("unsplash-key-0001") || profileHolds("pexels-key-0001"), false);
  const [saved] = await app.waitUntil(() => window.mediaNotices.length > 0 && window.mediaNotices);
  assert.equal(saved.unsplash_key_masked, "unsp****0001");
  assert.equal(saved.image_has_key, false);
  assert.equal(saved.image_base_url, await app.evaluate(() => __ORVANTA__.gatewayUrl));
  assert.deepEqual(await app.texts("input[name$=-key]"), ["", ""], "the typed keys are not kept in the page");
  assert.equal(await app.inspect("input[name=unsplash-key]", ([input]) => input.placeholder), "已加密保存，留空保留");

  await app.click(inDialog("清除已存密钥"));
  await app.click(inDialog("保存图库设置"));
  await app.waitUntil(() => window.mediaNotices.length === 2);
  assert.equal(await secret("media_unsplash_api_key"), "");
  assert.equal(await secret("media_pexels_api_key"), "pexels-key-0001", "a key left blank stays");
  const cleared = await app.evaluate(() => window.mediaNotices[1]);
  assert.deepEqual([cleared.unsplash_has_key, cleared.pexels_key_masked], [false, "pexe****0001"]);
  assert.equal(await app.inspect("input[name=unsplash-key]", ([input]) => input.placeholder), "可选填入");

  await app.fill(inDialog("Pexels API Key"), "pexels-key-0002");
  await app.click(inDialog("保存图库设置"));
  await app.waitUntil(() => window.mediaNotices.length === 3);
  assert.equal(await secret("media_pexels_api_key"), "pexels-key-0002");
  await app.click(inDialog("账号与模型"));
  await app.waitFor(inDialog("保存模型设置"));
});

test("with a model server on this machine, its models are chosen without an account", async (t) => {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  await gateway.script(
    { path: "/catalog", status: 404, body: "404 page not found", repeat: true },
    { path: "/models", body: { data: [{ id: "local-small" }, { id: "local-large" }] }, repeat: true },
  );
  const app = await launch(t, { env: gateway.env });
  await app.click(text("选择模型"));
  await app.click(text("local-large", "[aria-label=模型目录]"));
  assert.equal(await app.count(text("登录")), 0);
  await app.click(inDialog("保存模型设置"));
  await app.waitForGone(text("欢迎使用 Velmora Zelmar"));

  for (const modelTier of ["pro", "fast"]) {
    await app.invoke("llm_chat_complete", { messages: [{ role: "user", content: "Hello" }], modelTier });
  }
  const models = (await gateway.requests()).map(({ body }) => body.model);
  assert.deepEqual(models, ["local-large", "local-small"]);
});

test("a render request draws the characters of a Chinese PDF", async (t) => {
  const app = await launch(t);
  const source = String.raw`\documentclass{ctexart}\pagestyle{empty}\begin{document}\Huge 量子纠错\end{document}`;
  // The agent's tools ask only for a workspace that the user set up.
  const workspace = dirname(app.putFile(join(app.dataDir, "workspaces/paper/main.pdf"), typeset(source)));

  await activeIs(app, DEFAULT_PROJECT);
  const args = { pdf_path: "main.pdf", dpi: 72, pages: [1] };
  await app.invoke("plugin:event|emit", {
    event: "nerith-mcp-bridge-request",
    payload: { call_id: "pdf_render_1", kind: "pdf_render_pages", workspace_dir: workspace, args },
  });
  const picture = join(workspace, ".nerith/preview/page-01.png");
  await eventually(() => existsSync(picture));
  const darkPixels = await app.desktop.run(
    "convert",
    picture,
    "-threshold",
    "50%",
    "-format",
    "%[fx:(1-mean)*w*h]",
    "info:",
  );
  assert.ok(Number(darkPixels) > 200, `only ${darkPixels} dark pixels`);
});
