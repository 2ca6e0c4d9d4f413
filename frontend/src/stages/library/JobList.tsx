// The strip under the stage: one line for each job, with its progress while it runs and its account when it has ended.

import { ChevronDown, ChevronUp, CircleAlert, CircleCheck, X } from "lucide-react";
import { useMemo, useState } from "react";
import { Badge, Button, IconButton, ProgressBar, Spinner, type Tone } from "@/ui";
import { dismissJob, useJobs, type Job, type Outcome } from "./actions/jobs";

/** In the order of the account: what went wrong comes first. */
const STATES: Record<Outcome["state"], { label: string; tone: Tone }> = {
  failed: { label: "失败", tone: "danger" },
  skipped: { label: "跳过", tone: "warning" },
  added: { label: "新增", tone: "success" },
  updated: { label: "更新", tone: "accent" },
  done: { label: "完成", tone: "success" },
};
const MAX_LISTED = 200;

export function JobList() {
  const jobs = useJobs((state) => state.jobs);
  return (
    <section aria-label="任务" className="max-h-[35%] shrink-0 overflow-y-auto bg-canvas text-xs">
      {jobs.map((job) =>
        job.state === "ended" ? (
          <Account key={job.id} job={job} latest={job === jobs.at(-1)} />
        ) : (
          <Running key={job.id} job={job} />
        ),
      )}
    </section>
  );
}

function Running({ job }: { job: Job }) {
  return (
    <div aria-busy className="flex h-8 items-center gap-2 border-t pr-1 pl-3">
      <Spinner className="size-3.5 text-accent" />
      <span className="shrink-0 font-medium">{job.title}</span>
      <span className="flex-1 truncate text-muted">{job.step}</span>
      {job.total > 1 && (
        <span className="text-faint tabular-nums">
          {job.finished} / {job.total}
        </span>
      )}
      <ProgressBar label={job.title} value={job.total > 1 ? job.finished / job.total : undefined} className="w-32" />
      <Button size="sm" variant="ghost" disabled={job.state === "stopping"} onClick={job.stop}>
        {job.state === "stopping" ? "正在停止…" : "停止"}
      </Button>
    </div>
  );
}

function summarise(outcomes: Outcome[]) {
  const groups = Object.entries(STATES).map(([state, { label }]) => {
    const members = outcomes.filter((outcome) => outcome.state === state);
    return { label, members, count: members.reduce((sum, { count = 1 }) => sum + count, 0) };
  });
  const counts = groups.filter(({ count }) => count > 0).map(({ label, count }) => `${label} ${count}`);
  return { counts: counts.join(" · "), ordered: groups.flatMap(({ members }) => members) };
}

/** Trouble unfolds the account, until a newer job needs the room. */
function Account({ job, latest }: { job: Job; latest: boolean }) {
  const { counts, ordered } = useMemo(() => summarise(job.outcomes), [job.outcomes]);
  const troubled = ordered[0]?.state === "failed" || ordered[0]?.state === "skipped";
  const [chosenOpen, setOpen] = useState<boolean>();
  const open = chosenOpen ?? (troubled && latest);
  const only = ordered.length === 1 ? ordered[0] : undefined;
  return (
    <div role="status" aria-label={job.title} className="border-t">
      <div className="flex h-8 items-center gap-2 pr-1 pl-3">
        {troubled ? (
          <CircleAlert className="size-3.5 text-warning" />
        ) : (
          <CircleCheck className="size-3.5 text-success" />
        )}
        <span className="shrink-0 font-medium">{job.title}</span>
        <span className="flex-1 truncate text-muted">
          {counts}
          {only?.note && !open && ` · ${only.note}`}
        </span>
        <Button size="sm" variant="ghost" icon={open ? ChevronDown : ChevronUp} onClick={() => setOpen(!open)}>
          {open ? "收起" : "详情"}
        </Button>
        <IconButton icon={X} label="关闭任务结果" size="sm" tooltipSide="top" onClick={() => dismissJob(job.id)} />
      </div>
      {open && (
        <ul className="max-h-32 space-y-1 overflow-y-auto pr-3 pb-2 pl-8.5">
          {ordered.slice(0, MAX_LISTED).map(({ state, name, note }, index) => (
            <li key={index} className="flex gap-2">
              <Badge tone={STATES[state].tone}>{STATES[state].label}</Badge>
              <span className="max-w-[45%] shrink-0 truncate">{name}</span>
              <span className="min-w-0 wrap-anywhere text-muted">{note}</span>
            </li>
          ))}
          {ordered.length > MAX_LISTED && <li className="text-faint">另有 {ordered.length - MAX_LISTED} 条未列出</li>}
        </ul>
      )}
    </div>
  );
}
