// Installing a domain pack from the workshop's figures, in the real window, from a package index on loopback.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, text } from "./support/app.mjs";
import { freePort, start, stop } from "./support/processes.mjs";
import { launchResearch, SLOW } from "./support/research.mjs";
import { openPanel, WORK } from "./support/workshop.mjs";

/** Empty wheels, one per name; the numpy one lets the environment see the system's scientific packages. */
const MAKE_INDEX = String.raw`
import base64, hashlib, os, sys, zipfile
import matplotlib, numpy, pandas
root, names = sys.argv[1], sys.argv[2:]
site = sorted({os.path.dirname(os.path.dirname(m.__file__)) for m in (numpy, pandas, matplotlib)})
def digest(text):
    return base64.urlsafe_b64encode(hashlib.sha256(text.encode()).digest()).rstrip(b"=").decode()
for name in names:
    dist = name.replace("-", "_")
    info = f"{dist}-0.1.dist-info"
    files = {f"{info}/METADATA": f"Metadata-Version: 2.1\nName: {name}\nVersion: 0.1\n",
             f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: tests\nRoot-Is-Purelib: true\nTag: py3-none-any\n"}
    if name == "numpy":
        files["system_science.pth"] = "\n".join(site) + "\n"
    lines = [f"{path},sha256={digest(text)},{len(text.encode())}" for path, text in files.items()]
    files[f"{info}/RECORD"] = "\n".join(lines + [f"{info}/RECORD,,"]) + "\n"
    folder = os.path.join(root, "simple", name)
    os.makedirs(folder)
    with zipfile.ZipFile(os.path.join(folder, f"{dist}-0.1-py3-none-any.whl"), "w") as wheel:
        for path, text in files.items():
            wheel.writestr(path, text)
`;

const CHEM = ["rdkit", "matplotlib", "numpy", "pandas", "pillow", "openpyxl"];

async function startIndex(t) {
  const folder = mkdtempSync(join(tmpdir(), "orvanta-index-"));
  execFileSync("/usr/bin/python3", ["-c", MAKE_INDEX, folder, ...CHEM]);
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
