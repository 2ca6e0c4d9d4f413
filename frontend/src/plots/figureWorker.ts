// The page's side of the Python figure worker: one worker for the whole page, made by the first job, its replies
// routed to the job that owns their id. A worker that fails takes its pending jobs with it; the next job makes a new one.

import type { FigureJob, FigurePayload, FigureReply } from "./protocol";

interface PendingJob {
  resolve: (payload: FigurePayload) => void;
  reject: (error: Error) => void;
}

const WORKER_CRASHED = "Pyodide Worker 异常崩溃";

let worker: Worker | undefined;
const pending = new Map<string, PendingJob>();

function receive({ data: reply }: MessageEvent<FigureReply>) {
  const job = pending.get(reply.id);
  if (!job) return;
  if (reply.type === "status" || reply.type === "ready") return;
  pending.delete(reply.id);
  if (reply.type === "result") job.resolve(reply.payload);
  else job.reject(new Error(reply.message));
}

function fail(failed: Worker, message: string) {
  failed.terminate();
  if (worker === failed) worker = undefined;
  for (const job of pending.values()) job.reject(new Error(message));
  pending.clear();
}

function figureWorker(): Worker {
  if (worker) return worker;
  const created = new Worker(new URL("./figure.worker.ts", import.meta.url), {
    type: "module",
    name: "pyodide-figure",
  });
  created.onmessage = receive;
  created.onerror = (event) => {
    event.preventDefault();
    fail(created, event.message || WORKER_CRASHED);
  };
  created.onmessageerror = () => fail(created, WORKER_CRASHED);
  worker = created;
  return created;
}

/** The job's payload. The worker's status messages on the way say nothing that a view shows. */
export function runFigureJob(id: string, job: FigureJob): Promise<FigurePayload> {
  const target = figureWorker();
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    target.postMessage({ ...job, id });
  });
}
