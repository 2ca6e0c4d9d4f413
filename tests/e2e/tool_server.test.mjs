// The official MCP client against the tool server of the real core.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { connect as connectSocket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import test from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { eventually } from "./support/waiting.mjs";

const DRIVER = fileURLToPath(new URL("../../build/bin/orvanta-drive", import.meta.url));
const CATALOGUE = JSON.parse(readFileSync(new URL("../../resources/tools/catalogue.json", import.meta.url), "utf8"));

/** The core behind the driver, whose page commands `call` sends, and the official client on its tool server. */
async function start(t, home) {
  const driver = spawn(DRIVER, { env: { HOME: home, PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: "disabled:" } });
  const replies = new Map();
  const events = [];
  createInterface(driver.stdout).on("line", (line) => {
    const reply = JSON.parse(line);
    if (reply.event) events.push(reply);
    replies.get(reply.id)?.(reply);
  });
  let lastId = 0;
  const send = (request) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      replies.set(id, ({ ok, error }) => (error === undefined ? resolve(ok) : reject(new Error(error))));
      driver.stdin.write(`${JSON.stringify({ id, ...request })}\n`);
    });
  const call = (cmd, args = {}) => send({ cmd, args });

  const client = new Client({ name: "test", version: "1" });
  t.after(async () => {
    await client.close();
    driver.stdin.end();
    await once(driver, "exit");
    rmSync(home, { recursive: true });
  });
  const { url, token } = await send({ tool_server: true });
  const requestInit = { headers: { Authorization: `Bearer ${token}` } };
  await client.connect(new StreamableHTTPClientTransport(new URL(url), { requestInit }));
  return { driver, client, call, events, port: Number(new URL(url).port) };
}

/** A research folder that the page has opened, as the agent's tools require. */
async function openWorkspace(call, home) {
  const workspace_dir = join(home, "paper");
  mkdirSync(workspace_dir);
  writeFileSync(join(workspace_dir, "main.tex"), "\\documentclass{article}");
  await call("set_project_path", { path: workspace_dir });
  return workspace_dir;
}

test("the official client initialises, and every tool it is offered can be called", async (t) => {
  const home = mkdtempSync(join(tmpdir(), "orvanta-test-"));
  const { client, call } = await start(t, home);
  const workspace_dir = await openWorkspace(call, home);
  assert.deepEqual(client.getServerVersion(), { name: "orvanta-mcp", version: "0.2.0" });

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map(({ name }) => name),
    CATALOGUE.map(({ name }) => name),
  );
  // The plot tool waits for the page, which this driver has none of; the plot test calls it in the real window.
  for (const { name, inputSchema } of tools.filter(({ name }) => name !== "nerith_run_data_plot")) {
    const { content, isError } = await client.callTool({ name, arguments: { workspace_dir } });
    assert.doesNotMatch(content[0].text, /未知 Nerith MCP 工具/);
    // The figure theme reads a missing action as "get"; the icon search and the composer have defaults for all, and
    // the TikZ compile names its source first.
    const lenient = [
      "nerith_figure_theme",
      "nerith_search_sci_icons",
      "nerith_compose_labeled_figure",
      "nerith_compile_tikz",
    ];
    if (inputSchema.required && !lenient.includes(name)) {
      assert.ok(isError && content[0].text.includes(inputSchema.required[0]), name);
    }
  }

  const claim = { workspace_dir, id: "C1", claim: "论文的主张" };
  const { content } = await client.callTool({ name: "nerith_upsert_claim", arguments: claim });
  assert.equal(JSON.parse(content[0].text).claim.claim, claim.claim);
});

const IDLE_CONNECTIONS = 10_000;
const SLOW_CLIENTS = 200;
/** Longer than the server's time limit for a request, so that it has to close what it holds by itself. */
const FLOOD_MS = 12_000;

/** Lets this process hold every connection of the flood, as a local attacker could. */
function raiseDescriptorLimit(needed) {
  const [soft, hard] = readFileSync("/proc/self/limits", "utf8")
    .match(/^Max open files\s+(\S+)\s+(\S+)/m)
    .slice(1)
    .map((value) => (value === "unlimited" ? Infinity : Number(value)));
  if (soft >= needed) return;
  assert.ok(hard >= needed, `the flood needs ${needed} descriptors, and this process may hold only ${hard}`);
  execFileSync("prlimit", ["--pid", String(process.pid), `--nofile=${needed}:${hard}`]);
}

const descriptorsOf = (pid) => readdirSync(`/proc/${pid}/fd`).length;

function openSocket(port, onConnect = () => {}) {
  const socket = connectSocket({ host: "127.0.0.1", port });
  socket.on("error", () => {});
  socket.on("connect", () => onConnect(socket));
  return socket;
}

/** Connections that say nothing, opened a batch at a time so that the backlog of the listener never overflows. */
async function openIdle(port, count) {
  const sockets = [];
  for (let opened = 0; opened < count; opened += 500) {
    const batch = Array.from({ length: Math.min(500, count - opened) }, () => openSocket(port));
    await Promise.all(batch.map((socket) => Promise.race([once(socket, "connect"), once(socket, "close")])));
    sockets.push(...batch);
  }
  return sockets;
}

/** Clients that send a request one byte a second, so that it never ends within the server's time limit. */
function openSlow(port, count) {
  const request = Buffer.from(`POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 2\r\n\r\n{}`);
  const timers = [];
  const sockets = Array.from({ length: count }, () =>
    openSocket(port, (socket) => {
      let sent = 0;
      timers.push(setInterval(() => sent < request.length && socket.write(request.subarray(sent, ++sent)), 1000));
    }),
  );
  return { sockets, stop: () => timers.forEach(clearInterval) };
}

test("a flood of idle and slow connections leaves the client, the page and the descriptors as they were", async (t) => {
  raiseDescriptorLimit(IDLE_CONNECTIONS + SLOW_CLIENTS + 2_000);
  const home = mkdtempSync(join(tmpdir(), "orvanta-test-"));
  const { driver, client, call, port } = await start(t, home);
  const workspace_dir = await openWorkspace(call, home);
  const works = async () => {
    const { content, isError } = await client.callTool({
      name: "nerith_list_workspace_files",
      arguments: { workspace_dir },
    });
    assert.equal(isError, false, content[0].text);
    assert.equal(JSON.parse(content[0].text).workspace_dir, workspace_dir);
    assert.equal(await call("read_file", { path: "main.tex" }), "\\documentclass{article}");
    assert.deepEqual(
      (await call("get_file_tree", { dir: "." })).map(({ name }) => name),
      ["main.tex"],
    );
  };
  await works();
  const before = descriptorsOf(driver.pid);

  const started = Date.now();
  const slow = openSlow(port, SLOW_CLIENTS);
  const idle = await openIdle(port, IDLE_CONNECTIONS);
  t.after(() => {
    slow.stop();
    for (const socket of [...idle, ...slow.sockets]) socket.destroy();
  });
  while (Date.now() - started < FLOOD_MS) {
    await works();
    assert.ok(descriptorsOf(driver.pid) < before + 300, `the core holds ${descriptorsOf(driver.pid)} descriptors`);
    await sleep(500);
  }
  // The flood still holds its ends, but the server has let go of everything past its time limit.
  await eventually(() => descriptorsOf(driver.pid) <= before, { timeout: 5_000, what: "the core's descriptors" });

  slow.stop();
  for (const socket of [...idle, ...slow.sockets]) socket.destroy();
  await works();
  assert.ok(descriptorsOf(driver.pid) <= before);
});

test("the slide tools render, gate and export a deck, and the page hears the engine", async (t) => {
  const home = mkdtempSync(join(tmpdir(), "orvanta-test-"));
  const { client, call: command, events } = await start(t, home);
  const workspace_dir = await openWorkspace(command, home);
  const slides = join(workspace_dir, "ppt-decks/talk/svg_output");
  mkdirSync(slides, { recursive: true });
  const page = (body) =>
    `<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"><rect width="1280" height="720" fill="#F8FAFC"/>${body}</svg>`;
  writeFileSync(join(slides, "slide_01.svg"), page('<text x="80" y="300" font-size="56">封面标题</text>'));
  writeFileSync(
    join(slides, "slide_02.svg"),
    page('<text x="80" y="300" font-size="24">第一行正文</text><text x="90" y="308" font-size="24">第二行正文</text>'),
  );
  const call = async (name, args) => {
    const { content, isError } = await client.callTool({ name, arguments: { workspace_dir, ...args } });
    return isError ? { error: content[0].text } : JSON.parse(content[0].text);
  };

  const report = await call("nerith_ppt_render_slides", { deck_dir: "ppt-decks/talk" });
  assert.equal(report.rendered.length, 2);
  assert.match(report.flagged_blocking_slides[0], /^P02 .*文本发生重叠碰撞：「第一行正文」与「第二行正文」/);
  const blocked = await call("nerith_ppt_export_pptx", { deck_dir: "ppt-decks/talk" });
  assert.equal(blocked.status, "blocked");
  assert.equal(blocked.blocking_count, 1);
  writeFileSync(join(slides, "slide_02.svg"), page('<text x="80" y="300" font-size="24">第一行正文</text>'));
  assert.equal(
    (await call("nerith_ppt_render_slides", { deck_dir: "ppt-decks/talk", slides: ["2"] })).quality.blocking_count,
    0,
  );
  const exported = await call("nerith_ppt_export_pptx", { deck_dir: "ppt-decks/talk", output_name: "talk" });
  assert.equal(exported.status, "ok", JSON.stringify(exported));
  assert.equal(exported.output_path, "ppt-decks/talk/output/talk.pptx");
  const imported = await call("nerith_ppt_import_template", {
    deck_dir: "ppt-decks/again",
    template_path: "ppt-decks/talk/output/talk.pptx",
  });
  assert.equal(imported.roundtrip_ready, true);
  assert.equal(imported.imported_slides, 2);

  const engine = events.filter(({ event }) => event === "nerith-ppt-engine-event").map(({ payload }) => payload);
  const kinds = new Set(engine.map(({ kind, eventType }) => `${kind} ${eventType}`));
  for (const seen of [
    "ppt_render_slides completed",
    "ppt_export_pptx error",
    "ppt_export_pptx completed",
    "ppt_import_template completed",
  ]) {
    assert.ok(kinds.has(seen), seen);
  }
  assert.equal(engine.find(({ eventType }) => eventType === "completed").deckDir, "ppt-decks/talk");
});
