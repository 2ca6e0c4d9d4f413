// The official MCP client against the tool server of the real core.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const DRIVER = fileURLToPath(new URL("../../build/bin/orvanta-drive", import.meta.url));
const CATALOGUE = JSON.parse(readFileSync(new URL("../../resources/tools/catalogue.json", import.meta.url), "utf8"));

async function connect(t, home) {
  const driver = spawn(DRIVER, { env: { HOME: home, PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: "disabled:" } });
  const client = new Client({ name: "test", version: "1" });
  t.after(async () => {
    await client.close();
    driver.stdin.end();
    await once(driver, "exit");
    rmSync(home, { recursive: true });
  });
  driver.stdin.write('{"id": 1, "tool_server": true}\n');
  const [line] = await once(createInterface(driver.stdout), "line");
  const { url, token } = JSON.parse(line).ok;
  const requestInit = { headers: { Authorization: `Bearer ${token}` } };
  await client.connect(new StreamableHTTPClientTransport(new URL(url), { requestInit }));
  return client;
}

test("the official client initialises, and every tool it is offered can be called", async (t) => {
  const home = mkdtempSync(join(tmpdir(), "orvanta-test-"));
  const workspace_dir = join(home, "paper");
  mkdirSync(workspace_dir);
  const client = await connect(t, home);
  assert.deepEqual(client.getServerVersion(), { name: "orvanta-mcp", version: "0.2.0" });

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map(({ name }) => name),
    CATALOGUE.map(({ name }) => name),
  );
  for (const { name, inputSchema } of tools) {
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
