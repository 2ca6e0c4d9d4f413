import { beforeEach, expect, test, vi } from "vitest";
import type { FigurePayload } from "./protocol";

const page = vi.hoisted(() => ({
  written: new Map<string, string>(),
  payload: {} as Partial<FigurePayload>,
  jobs: [] as unknown[],
}));

vi.mock("@/native/workspace", () => ({
  readWorkspaceFile: async () => "arm,score\nA,1\nB,2\n",
  readWorkspaceDataUrl: async () => "data:application/octet-stream;base64,UEsDBA==",
  writeWorkspaceFile: async (_dir: string, path: string, content: string) => page.written.set(path, content),
  writeWorkspaceBinary: async (_dir: string, path: string, base64: string) => page.written.set(path, base64),
}));
vi.mock("./figureWorker", () => ({
  runFigureJob: async (_id: string, job: unknown) => {
    page.jobs.push(job);
    return page.payload;
  },
}));

const { renderPlot } = await import("./plotService");

const PAYLOAD: FigurePayload = {
  columns: [{ name: "score" }],
  rowCount: 2,
  descriptiveStats: [],
  inferentialTests: [],
  latexBooktabsTable: "\\begin{table}",
  generatedPythonCode: "print('figure')  \n\n",
  pdfBase64: "JVBERi0=",
  png600DataUrl: "data:image/png;base64,iVBORw0=",
  svgMarkup: "<svg/>",
  layoutDiagnostics: { passed: true, issueCount: 0 },
  stdout: "x".repeat(2500),
  stderr: "",
  seabornLoaded: false,
};

beforeEach(() => {
  page.written.clear();
  page.jobs.length = 0;
  page.payload = { ...PAYLOAD };
});

test("a built-in plot saves its three figures and its script under a safe stem and answers the agent", async () => {
  const reply = await renderPlot("c1", "/w", { data_file: "data/a.csv", output_name: "my figure.v2.png" });
  expect([...page.written.keys()]).toEqual([
    "figures/my_figure_v2.pdf",
    "figures/my_figure_v2.png",
    "figures/my_figure_v2.svg",
    "scripts/my_figure_v2.py",
  ]);
  expect(page.written.get("figures/my_figure_v2.png")).toBe("iVBORw0=");
  expect(page.written.get("scripts/my_figure_v2.py")).toBe("print('figure')\n");
  expect(page.jobs[0]).toMatchObject({ textData: "arm,score\nA,1\nB,2\n", dataPath: "data/a.csv", format: "csv" });
  expect(reply).toMatchObject({
    saved_figures: ["figures/my_figure_v2.pdf", "figures/my_figure_v2.png", "figures/my_figure_v2.svg"],
    saved_script: "scripts/my_figure_v2.py",
    latex_include_path: "../figures/my_figure_v2.pdf",
    row_count: 2,
    latex_booktabs_table: "\\begin{table}",
    hint: "L1 几何碰撞检测通过。建议用 read（或委派 visual-critic）目视复查 figures/my_figure_v2.png 的曲线、图例与数据可读性。",
  });
  expect((reply.stdout as string).length).toBe(2000);
});

test("failed layout checks, a spreadsheet, a script without a figure and an incomplete plot", async () => {
  page.payload = { ...PAYLOAD, layoutDiagnostics: { passed: false, issueCount: 3 } };
  const checked = await renderPlot("c2", "/w", { data_file: "t.xlsx", output_name: "fig" });
  expect(page.jobs[0]).toMatchObject({ format: "xlsx", binaryData: "UEsDBA==" });
  expect(checked.hint).toMatch(/^检测到 3 处图表排版\/重叠问题.*并用 read 复查 figures\/fig\.png。$/);

  page.written.clear();
  page.payload = { ...PAYLOAD, pdfBase64: undefined, png600DataUrl: undefined, svgMarkup: undefined };
  page.payload.layoutDiagnostics = undefined;
  const script = await renderPlot("c3", "/w", { python_code: "print(1)", output_name: "s" });
  expect([...page.written.keys()]).toEqual(["scripts/s.py"]);
  expect(script).toMatchObject({ saved_figures: [], latex_include_path: null });
  expect(script).not.toHaveProperty("hint");
  expect(script).not.toHaveProperty("layout_diagnostics");

  page.written.clear();
  await expect(renderPlot("c4", "/w", { data_file: "a.csv" })).rejects.toThrow(
    "绘图未返回完整的 PDF、PNG 和 SVG 文件。",
  );
  expect(page.written.size).toBe(0);
});
