import { expect, test, vi } from "vitest";
import type { FigureReply, FigureRequest } from "./protocol";

const load = vi.hoisted(() => ({ attempts: 0, fail: true, release: () => {} }));

vi.mock("./runtime", () => ({
  loadFigureRuntime: async (_source: unknown, _lock: unknown, onPhase: (phase: string) => void) => {
    load.attempts += 1;
    onPhase("loading_runtime");
    await new Promise<void>((resolve) => (load.release = resolve));
    if (load.fail) throw new Error("fetch failed");
    return {
      version: "0.29.5",
      toPy: (value: unknown) => ({ value, destroy() {} }),
      pyimport: (name: string) =>
        name === "json"
          ? { dumps: (reply: unknown) => JSON.stringify(reply) }
          : {
              run_job: ({ value }: { value: { id: string } }) => ({
                id: value.id,
                type: "result",
                payload: { std: null },
                destroy() {},
              }),
            },
      runPython: () => false,
    };
  },
}));

const replies: FigureReply[] = [];
vi.stubGlobal("self", { postMessage: (reply: FigureReply) => replies.push(reply) });
vi.stubGlobal("location", { href: "https://page.example/index.html" });
vi.stubGlobal("fetch", async () => new Response("{}"));
await import("./figure.worker");

const send = (request: FigureRequest) =>
  (self as unknown as { onmessage: (event: unknown) => void }).onmessage({ data: request });
const INDEX = "https://index.example/full/";
const job = (id: string) =>
  ({ id, indexURL: INDEX, type: "analyze_and_plot", plotKind: "bar" }) as unknown as FigureRequest;
const settle = () => new Promise((resolve) => setTimeout(resolve, 10));
const finalReplies = () => replies.filter(({ type }) => type !== "status");

test("jobs that come while the runtime loads share that load; a failed load is forgotten and the next tries again", async () => {
  send(job("a"));
  send({ id: "b", type: "init", indexURL: INDEX });
  await settle();
  load.release();
  await settle();
  expect(load.attempts).toBe(1);
  expect(finalReplies()).toEqual([
    expect.objectContaining({
      id: "a",
      type: "error",
      phase: "init",
      message: "Pyodide WASM 科研引擎加载失败（可能处于离线状态或 CDN 受限）：fetch failed",
    }),
    expect.objectContaining({
      id: "b",
      type: "error",
      phase: "init",
      message: "Pyodide WASM 科研引擎加载失败（请检查网络连接或使用离线缓存）：fetch failed",
    }),
  ]);
  expect(replies.filter(({ type }) => type === "status").map(({ id }) => id)).toEqual(["a"]);

  replies.length = 0;
  load.fail = false;
  send(job("c"));
  send(job("d"));
  await settle();
  load.release();
  await settle();
  expect(load.attempts).toBe(2);
  expect(finalReplies().map(({ id, type }) => `${id} ${type}`)).toEqual(["c result", "d result"]);
  expect(finalReplies()[0]).toMatchObject({ payload: { std: null } });

  send({ id: "e", type: "init", indexURL: "https://other.example/" });
  await settle();
  expect(load.attempts).toBe(3);

  replies.length = 0;
  send({ id: "f", type: "init" });
  await settle();
  expect(load.attempts).toBe(3);
  expect(finalReplies()).toEqual([
    expect.objectContaining({ id: "f", message: expect.stringMatching(/未设置 Python 包索引地址/) }),
  ]);
});
