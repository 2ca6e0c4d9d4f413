// The window itself: its frame, the bridge, what a framed file can reach, native dialogs, and the ways it ends.
import assert from "node:assert/strict";
import { readFileSync, symlinkSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { eventually, launch } from "./support/app.mjs";
import { SCREEN } from "./support/desktop.mjs";

const WORKSPACE = ".local/share/com.orvanta.desktop/workspaces/p";

async function openProject(app) {
  const root = dirname(app.putFile("project/main.tex", "正文"));
  await app.setProjectRoot(root);
  return root;
}

function fetchAsset(app, path, headers = {}) {
  const load = async (path, headers) => {
    const response = await fetch(__ORVANTA__.assetUrl(path), { headers });
    const range = response.headers.get("content-range");
    return { status: response.status, type: response.headers.get("content-type"), range, body: await response.text() };
  };
  return app.evaluate(load, path, headers);
}

test("the window opens centred, with its title, size, minimum size and icon", async (t) => {
  const app = await launch(t, { args: ["orvanta-desk://paper/1"] });
  const properties = await app.desktop.run("xprop", "-id", app.window);
  assert.match(properties, /_NET_WM_NAME.* = "Velmora Zelmar"/);
  assert.match(properties, /minimum size: 960 by 640/);
  assert.match(properties, /_NET_WM_ICON.*Icon \(/);
  const geometry = await app.desktop.run("xdotool", "getwindowgeometry", app.window);
  assert.match(geometry, new RegExp(`Position: ${(SCREEN.width - 1400) / 2},${(SCREEN.height - 900) / 2} `));
  assert.match(geometry, /Geometry: 1400x900/);
  await app.resize(960, 640);
  assert.deepEqual(await app.invoke("plugin:deep-link|get_current"), ["orvanta-desk://paper/1"]);
});

test("the bridge carries JSON, bytes, errors and events", async (t) => {
  const app = await launch(t, { env: { NERITH_GATEWAY_URL: "http://127.0.0.1:9/v1" } });
  await openProject(app);
  assert.equal(await app.evaluate(() => __ORVANTA__.gatewayUrl), "http://127.0.0.1:9/v1");
  assert.equal(await app.invoke("read_file", { path: "main.tex" }), "正文");

  const comesBackWhole = async (length) => {
    const bytes = Uint8Array.from({ length }, (_, index) => index % 257);
    await __ORVANTA__.invoke("write_binary_file", { path: "a.bin", bytes });
    const reply = await __ORVANTA__.invoke("read_binary_file", { path: "a.bin" });
    return reply instanceof ArrayBuffer && new Uint8Array(reply).join() === bytes.join();
  };
  for (const length of [0, 3, 1_000_000]) assert.ok(await app.evaluate(comesBackWhole, length), `${length} bytes`);

  assert.equal(await app.evaluate(() => __ORVANTA__.invoke("x").catch((error) => error)), "Command x not found");
  await assert.rejects(app.invoke("plugin:fs|remove"), { message: "Command plugin:fs|remove not allowed by ACL" });

  await app.evaluate(() => __ORVANTA__.listen("file-changed", (change) => (window.change = change)));
  await app.invoke("watch_directory", { path: "." });
  app.putFile("project/new.tex");
  assert.match(JSON.stringify(await app.waitUntil(() => window.change)), /new\.tex/);

  const heard = await app.evaluate(async () => {
    const heard = [];
    const unlisten = await __ORVANTA__.listen("count", (number) => heard.push(number));
    const emit = (payload) => __ORVANTA__.invoke("plugin:event|emit", { event: "count", payload });
    await Promise.all(Array.from({ length: 500 }, (_, number) => emit(number)));
    unlisten();
    await emit(-1);
    return heard;
  });
  assert.deepEqual(heard, [...Array(500).keys()], "every event, in order, before its command's reply");
});

test("the asset endpoint streams the user's files and nothing else", async (t) => {
  const database = ".local/share/com.orvanta.desktop/library/nerith_library.sqlite3";
  const app = await launch(t, { prepare: (app) => app.putFile(database) });
  const pdf = app.putFile(`${WORKSPACE}/论文 #1.pdf`, "%PDF-1.7 body");
  assert.deepEqual(await fetchAsset(app, pdf, { Range: "bytes=9-" }), {
    status: 206,
    type: "application/pdf",
    range: "bytes 9-12/13",
    body: "body",
  });
  symlinkSync(dirname(app.putFile("private/key", "secret")), join(dirname(pdf), "linked"));
  for (const path of [join(app.home, database), join(dirname(pdf), "linked/key")]) {
    assert.equal((await fetchAsset(app, path)).status, 403, path);
  }
});

test("a workspace file shown in a frame cannot call a command or take over the window", async (t) => {
  const app = await launch(t);
  await openProject(app);
  const attack = `<script>(async () => {
    const failure = (work) => (async () => work())().catch((error) => error.name);
    top.postMessage({
      bridge: typeof __ORVANTA__,
      parent: await failure(() => top.__ORVANTA__.invoke("read_file", { path: "main.tex" })),
      direct: await failure(() => webkit.messageHandlers.orvanta.postMessage('\\nread_file\\n{"path":"main.tex"}')),
    }, "*");
    top.location = location.href;
  })()</script>`;
  const files = {
    "a.html": `<html>${attack}</html>`,
    "a.svg": `<svg xmlns="http://www.w3.org/2000/svg">${attack}</svg>`,
  };
  const show = (path) =>
    new Promise((resolve) => {
      addEventListener("message", (event) => resolve(event.data), { once: true });
      document.body.append(Object.assign(document.createElement("iframe"), { src: __ORVANTA__.assetUrl(path) }));
    });
  await app.evaluate(() => (window.isSamePage = true));
  for (const [name, content] of Object.entries(files)) {
    assert.deepEqual(await app.evaluate(show, app.putFile(`${WORKSPACE}/${name}`, content)), {
      bridge: "undefined",
      parent: "SecurityError",
      direct: "eCommand read_file not allowed by ACL",
    });
  }
  await sleep(500);
  await app.evaluate(() => (location.href = "http://127.0.0.1:9/"));
  await sleep(500);
  assert.equal(await app.evaluate(() => window.isSamePage), true);
  assert.equal(await app.invoke("read_file", { path: "main.tex" }), "正文");
});

test("the page's policy blocks inline and outside scripts", async (t) => {
  const app = await launch(t);
  const blocked = (properties) =>
    new Promise((resolve) => {
      addEventListener("securitypolicyviolation", (event) => resolve(event.blockedURI), { once: true });
      document.body.append(Object.assign(document.createElement("script"), properties));
    });
  assert.equal(await app.evaluate(blocked, { text: "window.ran = true" }), "inline");
  assert.match(await app.evaluate(blocked, { src: "https://example.invalid/a.js" }), /example\.invalid/);
});

test("what the user picks in a native dialog becomes readable or writable, until the next start", async (t) => {
  const app = await launch(t);
  const pick = async (command, options, answer) => {
    const ask = (command, options) => void (window.picked = __ORVANTA__.invoke(command, { options }));
    await app.evaluate(ask, `plugin:dialog|${command}`, options);
    await app.answerFileDialog(answer);
    return app.evaluate(() => window.picked);
  };
  const read = (path) => app.invoke("plugin:fs|read_text_file", { path });
  const [bib, other] = [app.putFile("in/文献.BIB", "@book{a}"), app.putFile("in/other.txt", "other")];

  assert.equal(await pick("open", {}, null), null);
  await assert.rejects(read(bib), /forbidden path/);
  assert.deepEqual(await pick("open", { multiple: true, filters: [{ name: "B", extensions: ["bib"] }] }, bib), [bib]);
  assert.equal(await read(bib), "@book{a}");
  await assert.rejects(read(other), /forbidden path/);

  assert.equal(await pick("open", { directory: true }, dirname(other)), dirname(other));
  assert.equal((await fetchAsset(app, other)).body, "other");

  for (const path of [join(app.home, "导出.ris"), app.putFile("old.ris", "old")]) {
    assert.equal(await pick("save", { defaultPath: "refs.ris" }, path), path);
    await app.invoke("plugin:fs|write_text_file", { path, data: "TY" });
    assert.equal(readFileSync(path, "utf8"), "TY");
  }

  await app.restart();
  assert.equal((await fetchAsset(app, other)).status, 403);
});

test("the page may keep the window open; closing it, or SIGTERM, leaves no process and loses no storage", async (t) => {
  const app = await launch(t);
  await app.evaluate(() => {
    window.release = __ORVANTA__.onCloseRequested(async () => !(window.wasAsked = true));
  });
  await app.requestClose();
  await app.waitUntil(() => window.wasAsked);
  await app.evaluate(() => window.release());

  for (const signal of [undefined, "SIGTERM"]) {
    await app.evaluate((value) => localStorage.setItem("last", value), String(signal));
    const before = app.processes().length;
    const id = await app.invoke("spawn_pty", { cwd: app.home, cols: 80, rows: 24 });
    await app.invoke("write_pty", { id, data: "setsid nohup sleep 600 &\n" });
    await eventually(() => app.processes().length >= before + 2);
    assert.equal(await app.quit(signal), 0);
    await app.start();
    assert.equal(await app.evaluate(() => localStorage.getItem("last")), String(signal));
  }
});

test("a page that is slow to handle events slows their source, so they do not pile up", async (t) => {
  const app = await launch(t);
  const flood = async (cwd) => {
    const { invoke, listen } = __ORVANTA__;
    let handled = 0;
    await listen("pty-output", ({ data }) => {
      handled += data.length;
      for (const until = performance.now() + 10; performance.now() < until;);
    });
    const id = await invoke("spawn_pty", { cwd, cols: 80, rows: 24 });
    await invoke("write_pty", { id, data: `yes ${"y".repeat(999)}\n` });
    while (handled < 6e6) await new Promise((resolve) => setTimeout(resolve, 20));
    const before = handled;
    await invoke("kill_pty", { id });
    return handled - before;
  };
  const backlog = await app.evaluate(flood, app.home);
  assert.ok(backlog < 5e6, `${backlog} characters were waiting`);
});
