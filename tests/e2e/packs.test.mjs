// Installing a domain pack from the workshop's figures, in the real window, from a package index on loopback.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";
import { eventually, text } from "./support/app.mjs";
import { freePort, start, stop } from "./support/processes.mjs";
import { launchResearch, SLOW } from "./support/research.mjs";
import { openPanel, WORK } from "./support/workshop.mjs";

/** Empty wheels, one per name, as the native tests build them. */
const MAKE_INDEX = fileURLToPath(new URL("../support/make_pack_index.py", import.meta.url));

const CHEM = ["rdkit", "matplotlib", "numpy", "pandas", "pillow", "openpyxl"];

async function startIndex(t) {
  const folder = mkdtempSync(join(tmpdir(), "orvanta-index-"));
  execFileSync("/usr/bin/python3", [MAKE_INDEX, folder, ...CHEM]);
  const port = await freePort();
  const server = start("/usr/bin/python3", ["-u", "-m", "http.server", String(port), "--bind", "127.0.0.1"], {
    HOME: folder,
    PATH: process.env.PATH,
  });
  t.after(async () => {
    await stop(server);
    rmSync(folder, { recursive: true, force: true });
  });
  await eventually(() => server.output.includes("Serving HTTP"));
  return `http://127.0.0.1:${port}/simple`;
}

test("the workshop installs a domain pack with progress", async (t) => {
  const index = await startIndex(t);
  const { app } = await launchResearch(t, {
    env: {
      PATH: `/usr/bin:/bin:${process.env.PATH}`,
      NERITH_PACK_INDEX_TSINGHUA: "http://127.0.0.1:9/simple",
      NERITH_PACK_INDEX_PYPI: index,
      PIP_CONFIG_FILE: "/dev/null",
      PIP_RETRIES: "0",
    },
  });
  await app.press("Ctrl+3");
  await openPanel(app, "图表");
  const packs = `${WORK} [aria-label=学科绘图包]`;
  const chem = `${packs} li:nth-child(2)`;
  await app.waitFor(text("化学与分子结构包 (Chemistry / RDKit)", chem));
  await app.click(text("安装", `${chem} button`));
  await app.waitFor(text("正在初始化 化学与分子结构包 (Chemistry / RDKit) 隔离环境…", `${packs} [role=status]`), SLOW);
  await app.waitFor(text("化学与分子结构包 (Chemistry / RDKit) 安装完成（python-venv / pypi）"), SLOW);
  await app.waitFor(text("已安装", chem));
  await app.waitFor(text("重新安装", `${chem} button`));
  await app.waitForGone(`${packs} [role=status]`, SLOW);
});
