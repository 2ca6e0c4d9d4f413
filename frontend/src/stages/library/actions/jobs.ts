// Long work on the library. A job shows its progress, can be stopped between steps, goes on past an item that fails,
// and ends with an account of what became of each item.

import { create } from "zustand";
import { errorText } from "@/lib/errors";

export interface Outcome {
  state: "failed" | "skipped" | "added" | "updated" | "done";
  name: string;
  /** Why, or what is left to do. */
  note?: string;
  /** For an outcome that stands for several items. */
  count?: number;
}

export interface Job {
  id: number;
  title: string;
  total: number;
  finished: number;
  /** What it is doing now. */
  step: string;
  outcomes: Outcome[];
  state: "running" | "stopping" | "ended";
  stop: () => void;
}

export interface JobContext {
  signal: AbortSignal;
  onStep: (step: string) => void;
}

/** How many accounts of earlier jobs stay when a new job starts. */
const MAX_ENDED_JOBS = 1;
/** An account with nothing to act on gives its room back after this long. */
const CLEAN_ACCOUNT_MS = 8000;

export const useJobs = create<{ jobs: Job[] }>(() => ({ jobs: [] }));
let nextId = 0;

export function dismissJob(id: number) {
  useJobs.setState(({ jobs }) => ({ jobs: jobs.filter((job) => job.id !== id) }));
}

function startJob(title: string, total: number) {
  const id = nextId++;
  const abort = new AbortController();
  const update = (change: Partial<Job>) =>
    useJobs.setState(({ jobs }) => ({ jobs: jobs.map((job) => (job.id === id ? { ...job, ...change } : job)) }));
  const stop = () => {
    abort.abort();
    update({ state: "stopping" });
  };
  useJobs.setState(({ jobs }) => {
    const stale = jobs.filter((job) => job.state === "ended").slice(0, -MAX_ENDED_JOBS);
    const job: Job = { id, title, total, finished: 0, step: "", outcomes: [], state: "running", stop };
    return { jobs: [...jobs.filter((old) => !stale.includes(old)), job] };
  });
  return { id, signal: abort.signal, update };
}

const needsAttention = (outcomes: Outcome[]) => outcomes.some(({ state }) => state === "failed" || state === "skipped");

/** Works through `items` one after another. It never fails: what `work` throws becomes that item's outcome. */
export async function runJob<Item>(
  title: string,
  items: readonly Item[],
  nameOf: (item: Item) => string,
  work: (item: Item, context: JobContext) => Promise<Outcome | Outcome[]>,
) {
  if (items.length === 0) return;
  const { id, signal, update } = startJob(title, items.length);
  const outcomes: (Outcome | Outcome[])[] = [];
  for (const item of items) {
    const name = nameOf(item);
    try {
      signal.throwIfAborted();
      update({ finished: outcomes.length, step: name });
      outcomes.push(await work(item, { signal, onStep: (step) => update({ step: `${name}：${step}` }) }));
    } catch (error) {
      outcomes.push(
        signal.aborted ? { state: "skipped", name, note: "已停止" } : { state: "failed", name, note: errorText(error) },
      );
    }
  }
  const account = outcomes.flat();
  update({ state: "ended", finished: items.length, outcomes: account });
  if (!needsAttention(account)) setTimeout(() => dismissJob(id), CLEAN_ACCOUNT_MS);
}

export const titleOf = (paper: { title: string }) => paper.title;
