import { createHash } from "node:crypto";
import { once } from "node:events";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createRequire } from "node:module";
import { expect, test } from "vitest";
import { outputStem, planPlot } from "./plotService";
import { FIGURE_PACKAGES, checkedFetch, loadFigureRuntime } from "./runtime";

test.each([
  [{ data_file: "data\\a.XLS" }, "请先将 .xls 数据另存为 .xlsx 或 CSV。"],
  [{ plot_kind: "custom" }, "custom 绘图需要提供 python_code。"],
  [{}, "内置绘图需要提供 data_file。"],
  [{ data_file: "a.csv", plot_kind: "pie" }, "不支持的 plot_kind: pie。可选值：bar, bar_stacked, line_err"],
  [{ data_file: "a.csv", error_bar: "iqr" }, "不支持的 error_bar: iqr。可选值：none, sd, se, ci95"],
  [{ data_file: "a.csv", inferential_tests: ["anova", "chi2"] }, "不支持的 inferential_tests: chi2。"],
  [{ data_file: "a.csv", y_columns: ["a", " "] }, "y_columns 必须是非空字符串组成的数组。"],
  [{ data_file: "a.csv", inferential_tests: "anova" }, "inferential_tests 必须是非空字符串组成的数组。"],
])("a plot request %j is refused before anything is read", (args, message) => {
  expect(() => planPlot(args)).toThrow(message);
});

test("a plot request becomes the worker's job, with its files named after a safe stem", () => {
  const plan = planPlot({
    data_file: " data\\trial.TSV ",
    output_name: "my figure.v2.png",
    y_columns: [" score "],
    column_width_mm: 88.9,
    _theme: { palette: "ieee" },
    palette: "ieee",
  });
  expect(plan).toMatchObject({ dataFile: "data/trial.TSV", stem: "my_figure_v2" });
  expect(plan.job).toMatchObject({
    type: "analyze_and_plot",
    format: "tsv",
    plotKind: "bar",
    errorBar: "none",
    yColumns: ["score"],
    columnWidthMm: 88.9,
    theme: { palette: "ieee" },
    outputStem: "my_figure_v2",
  });
  expect(planPlot({ python_code: "print(1)", column_width_mm: "wide" }).job).toMatchObject({
    type: "run_custom_script",
    pythonCode: "print(1)",
    columnWidthMm: undefined,
  });
  expect(outputStem(undefined)).toBe("fig_analysis");
  expect(outputStem("a".repeat(60) + ".svg")).toBe("a".repeat(48));
  expect(outputStem(" .svg ", 36 ** 3)).toBe("fig_1000");
  expect(outputStem("..")).toBe("_");
});

const lock = JSON.parse(readFileSync(createRequire(import.meta.url).resolve("pyodide/pyodide-lock.json"), "utf8"));
const coreURL = `${dirname(createRequire(import.meta.url).resolve("pyodide/package.json"))}/`;

/** An index that has a file under the name of every package the lock file lists, with other bytes than those. */
async function startForgedIndex() {
  const asked: string[] = [];
  const server = createServer((request, response) => {
    asked.push(decodeURIComponent(request.url!.slice(1)));
    response.end("not the package the lock file describes");
  });
  await once(server.listen(0, "127.0.0.1"), "listening");
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}/`, asked, close: () => server.close() };
}

test("the packages come from the index address, and one whose digest differs from the lock file's is refused", async () => {
  const index = await startForgedIndex();
  const cacheDir = mkdtempSync(join(tmpdir(), "figure-runtime-"));
  try {
    const phases: string[] = [];
    const source = { coreURL, packageIndexURL: index.url, packageCacheDir: cacheDir };
    const loading = loadFigureRuntime(source, lock, (phase) => phases.push(phase));
    await expect(loading).rejects.toThrow(/^[\w-]+: [\w.+-]+\.whl 的 SHA-256 与锁定文件不符，已拒绝加载$/);
    expect(phases).toEqual(["loading_runtime", "loading_packages"]);
    // Every package of the stack, and what they need, was asked for by its lock file name, and nothing else.
    const lockedFiles = Object.values(lock.packages as Record<string, { file_name: string }>).map((p) => p.file_name);
    expect(lockedFiles).toEqual(expect.arrayContaining(index.asked));
    for (const name of FIGURE_PACKAGES) expect(index.asked).toContain(lock.packages[name].file_name);
    // What the runtime fetched stays in its own folder, and none is made of the index's address.
    expect(existsSync(`http:/127.0.0.1:${new URL(index.url).port}`)).toBe(false);
  } finally {
    index.close();
    rmSync(cacheDir, { recursive: true, force: true });
  }
}, 60_000);

test("the index's files pass only under a name and digest of the lock file, other addresses untouched", async () => {
  const body = "wheel bytes";
  const sha256 = createHash("sha256").update(body).digest("hex");
  const served = async () => new Response(body);
  const lockOf = (digest: string) => ({ packages: { six: { file_name: "six-1.whl", sha256: digest } } });
  const index = "https://index.example/full/";

  const passed = await checkedFetch(served, index, lockOf(sha256))(`${index}six-1.whl`);
  expect(await passed.text()).toBe(body);
  await expect(checkedFetch(served, index, lockOf("0".repeat(64)))(`${index}six-1.whl`)).rejects.toThrow(
    "six-1.whl 的 SHA-256 与锁定文件不符，已拒绝加载",
  );
  await expect(checkedFetch(served, index, lockOf(sha256))(`${index}evil-1.whl`)).rejects.toThrow(
    "evil-1.whl 不在运行时的锁定文件中",
  );
  const elsewhere = await checkedFetch(served, index, lockOf("0".repeat(64)))("https://other.example/x");
  expect(await elsewhere.text()).toBe(body);
});
