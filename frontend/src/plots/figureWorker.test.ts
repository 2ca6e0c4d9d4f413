import { expect, test, vi } from "vitest";
import type { FigureJob } from "./protocol";

class StandInWorker {
  static made: StandInWorker[] = [];
  sent: { id: string }[] = [];
  terminated = false;
  onmessage?: (event: { data: unknown }) => void;
  onerror?: (event: { message: string; preventDefault: () => void }) => void;

  constructor() {
    StandInWorker.made.push(this);
  }

  postMessage(message: { id: string }) {
    this.sent.push(message);
  }

  terminate() {
    this.terminated = true;
  }

  reply(data: unknown) {
    this.onmessage?.({ data });
  }
}

vi.stubGlobal("Worker", StandInWorker);
const { runFigureJob } = await import("./figureWorker");

const job = { type: "run_custom_script", pythonCode: "print(1)" } as FigureJob;

test("replies reach the job that owns their id, and a crash takes every pending job and the worker with it", async () => {
  const first = runFigureJob("a", job);
  const second = runFigureJob("b", job);
  expect(StandInWorker.made).toHaveLength(1);
  const [worker] = StandInWorker.made;

  worker!.reply({ id: "a", type: "status", phase: "executing", message: "正在执行" });
  worker!.reply({ id: "b", type: "result", payload: { rowCount: 2 } });
  worker!.reply({ id: "zzz", type: "result", payload: {} });
  await expect(second).resolves.toEqual({ rowCount: 2 });

  const third = runFigureJob("c", job);
  worker!.onerror?.({ message: "", preventDefault: () => {} });
  await expect(first).rejects.toThrow("Pyodide Worker 异常崩溃");
  await expect(third).rejects.toThrow("Pyodide Worker 异常崩溃");
  expect(worker!.terminated).toBe(true);

  const fourth = runFigureJob("d", job);
  expect(StandInWorker.made).toHaveLength(2);
  StandInWorker.made[1]!.reply({ id: "d", type: "error", phase: "execution", message: "数据分析或绘图执行出错：x" });
  await expect(fourth).rejects.toThrow("数据分析或绘图执行出错：x");
});
