// The page's one Python figure worker. It loads the runtime on the first request and keeps it while the package
// index stays the same; requests that come during the load wait for that load. Jobs then run one at a time, in the
// order received, because the runtime's output streams and figures are shared.

import type { PyodideAPI } from "pyodide";
import { createQueue } from "@/lib/queue";
import { errorText } from "@/lib/errors";
import {
  DEFAULT_PACKAGE_INDEX,
  PYTHON_RUNTIME_VERSION,
  type FigureJob,
  type FigureReply,
  type FigureRequest,
  type Phase,
} from "./protocol";
import { loadFigureRuntime } from "./runtime";

const LOAD_FAILURE = {
  init: "Pyodide WASM 科研引擎加载失败（请检查网络连接或使用离线缓存）：",
  job: "Pyodide WASM 科研引擎加载失败（可能处于离线状态或 CDN 受限）：",
};
const PHASE_MESSAGES: Record<Exclude<Phase, "ready">, string> = {
  loading_runtime: `正在初始化 Pyodide WebAssembly 运行时 (${PYTHON_RUNTIME_VERSION})...`,
  loading_packages: "正在加载 NumPy / SciPy / Pandas / Matplotlib 科学计算栈...",
  executing: "正在隔离沙盒中执行统计检验与 600 DPI 科学绘图...",
};

const post = (reply: FigureReply) => self.postMessage(reply);
const status = (id: string, phase: Exclude<Phase, "ready">) =>
  post({ id, type: "status", phase, message: PHASE_MESSAGES[phase] });

const CORE_URL = new URL("/pyodide/", location.href).href;
const CJK_FONT_URL = new URL("/fonts/NotoSansSC-Regular.otf", location.href).href;

let runtime: { indexURL: string; loaded: Promise<PyodideAPI> } | undefined;

/** A request that comes while the runtime loads waits for the same load; a failed load is forgotten. */
function runtimeFor(id: string, indexURL: string): Promise<PyodideAPI> {
  if (runtime?.indexURL === indexURL) return runtime.loaded;
  const loaded = (async () => {
    if (!indexURL) throw new Error("未设置 Python 包索引地址（ORVANTA_FIGURE_PACKAGE_INDEX）");
    const lock = await fetch(`${CORE_URL}pyodide-lock.json`).then((response) => response.json());
    return loadFigureRuntime(
      { coreURL: CORE_URL, packageIndexURL: indexURL, cjkFontURL: CJK_FONT_URL },
      lock,
      (phase) => status(id, phase),
    );
  })();
  const current = { indexURL, loaded };
  runtime = current;
  loaded.catch(() => {
    if (runtime === current) runtime = undefined;
  });
  return loaded;
}

function seabornLoaded(pyodide: PyodideAPI): boolean {
  return pyodide.runPython("import importlib.util\nimportlib.util.find_spec('seaborn') is not None") === true;
}

/** The reply crosses as JSON: the runtime's own conversion turns None into undefined, which would drop the keys the
 * agent is promised as null (a standard deviation of one value, for one). */
function runJob(pyodide: PyodideAPI, id: string, job: FigureJob): FigureReply {
  status(id, "executing");
  const request = pyodide.toPy({ ...job, id });
  const reply = pyodide.pyimport("orvanta_plots.worker").run_job(request);
  try {
    return JSON.parse(pyodide.pyimport("json").dumps(reply)) as FigureReply;
  } finally {
    reply.destroy();
    request.destroy();
  }
}

async function handle(request: FigureRequest) {
  const { id } = request;
  const indexURL = request.indexURL || DEFAULT_PACKAGE_INDEX;
  let pyodide: PyodideAPI;
  try {
    pyodide = await runtimeFor(id, indexURL);
  } catch (error) {
    const failure = request.type === "init" ? LOAD_FAILURE.init : LOAD_FAILURE.job;
    return post({ id, type: "error", phase: "init", message: failure + errorText(error) });
  }
  if (request.type === "init") {
    return post({
      id,
      type: "ready",
      pyodideVersion: pyodide.version,
      seabornLoaded: seabornLoaded(pyodide),
      indexURL,
    });
  }
  await inTurn(async () => {
    try {
      post(runJob(pyodide, id, request));
    } catch (error) {
      post({ id, type: "error", phase: "execution", message: `数据分析或绘图执行出错：${errorText(error)}` });
    }
  });
}

const inTurn = createQueue();
self.onmessage = ({ data }: MessageEvent<FigureRequest>) => void handle(data);
