// What the paper is made from: the papers chosen for the task, the brief and the plan, and the claims with their states.

import { BookOpen, FileText, Plus, X } from "lucide-react";
import type { ReactNode } from "react";
import { openLibrary, openPaperInReader } from "@/app/state/handoffs";
import { usePapersById } from "@/app/state/papers";
import { setTaskPapers, useActiveProject, useTaskPaperIds } from "@/app/state/projects";
import { byline } from "@/lib/byline";
import { Badge, Button, Disclosure, IconButton, Markdown, Menu, SectionLabel, type MenuEntry, type Tone } from "@/ui";
import type { Claim } from "../model/files";
import { useInventory, useWorkshop, useWorkshopState } from "../model/workshop";

const CLAIM_STATES: Record<Claim["status"], { label: string; tone: Tone }> = {
  supported: { label: "已核实", tone: "success" },
  partial: { label: "部分支持", tone: "warning" },
  unverified: { label: "待核验", tone: "neutral" },
  contradicted: { label: "存在矛盾", tone: "danger" },
};
const NO_IDS: string[] = [];

export function MaterialsPanel() {
  return (
    <div className="min-h-0 flex-1 overflow-y-auto">
      <div className="mx-auto max-w-3xl space-y-5 p-4">
        <TaskPapers />
        <Documents />
        <Claims />
      </div>
    </div>
  );
}

interface GroupProps {
  label: string;
  /** What the group is for, shown while it has no items. */
  hint: string;
  actions?: ReactNode;
  children: ReactNode[];
}

function Group({ label, hint, actions, children }: GroupProps) {
  return (
    <section aria-label={label}>
      <SectionLabel actions={actions} className="mb-1">
        {label}
        {children.length > 0 && ` · ${children.length}`}
      </SectionLabel>
      {children.length > 0 ? (
        <ul className="divide-y rounded-lg border bg-surface">{children}</ul>
      ) : (
        <p className="rounded-lg border border-dashed px-4 py-5 text-center text-xs text-faint">{hint}</p>
      )}
    </section>
  );
}

function TaskPapers() {
  const { projectId } = useWorkshop().project;
  const chosen = useTaskPaperIds(projectId);
  const papers = usePapersById(chosen);
  const others = usePapersById(useActiveProject()?.assignedPaperIds ?? NO_IDS).filter(({ id }) => !chosen.includes(id));
  const add = (ids: string[]) => setTaskPapers(projectId, [...chosen, ...ids]);
  const menu: MenuEntry[] = [
    others.length > 1 && { label: `项目中其余 ${others.length} 篇`, onSelect: () => add(others.map(({ id }) => id)) },
    ...others.map(({ id, title }) => ({ label: title, onSelect: () => add([id]) })),
    others.length > 0 && "separator",
    { label: "前往文献库挑选…", onSelect: () => openLibrary("all") },
  ];
  const actions = (
    <Menu align="end" items={menu}>
      <Button size="sm" variant="ghost" icon={Plus}>
        添加文献
      </Button>
    </Menu>
  );
  return (
    <Group label="任务文献" actions={actions} hint="从探索或文献库把文献送到这里，智能体写作时会优先依据它们。">
      {papers.map((paper) => (
        <li key={paper.id} className="flex items-center gap-1 py-2 pr-2 pl-3">
          <div className="min-w-0 flex-1">
            <p className="line-clamp-2 font-medium">{paper.title}</p>
            <p className="truncate text-xs text-muted">{byline(paper)}</p>
          </div>
          <Badge tone={paper.is_indexed ? "success" : "neutral"}>{paper.is_indexed ? "全文已索引" : "仅题录"}</Badge>
          <IconButton
            icon={BookOpen}
            size="sm"
            label="阅读全文"
            onClick={() => openPaperInReader({ projectId, paperId: paper.id, fetchFulltext: true })}
          />
          <IconButton
            icon={X}
            size="sm"
            label="不再作为任务文献"
            onClick={() => setTaskPapers(projectId, chosen.toSpliced(chosen.indexOf(paper.id), 1))}
          />
        </li>
      ))}
    </Group>
  );
}

function Documents() {
  const workshop = useWorkshop();
  const { brief_content, plan_content } = useInventory();
  const documents = [
    { path: "BRIEF.md", title: "研究简报", content: brief_content },
    { path: "PLAN.md", title: "写作计划", content: plan_content },
  ].filter(({ content }) => content.trim());
  return (
    <Group label="简报与计划" hint="在「规划」模式下与智能体谈清研究问题，它会写成 BRIEF.md 与 PLAN.md。">
      {documents.map(({ path, title, content }) => (
        <li key={path} className="flex items-start gap-1 p-2">
          <Disclosure title={<span className="text-sm font-medium text-ink">{title}</span>} className="min-w-0 flex-1">
            <Markdown text={content} className="py-2 pl-4.5 select-text" />
          </Disclosure>
          <IconButton icon={FileText} size="sm" label={`编辑 ${path}`} onClick={() => workshop.openFile(path)} />
        </li>
      ))}
    </Group>
  );
}

function Claims() {
  const claims = useWorkshopState((state) => state.claims);
  return (
    <Group label="核心主张" hint="智能体写下的核心主张会连同证据登记在这里，并标明核验状态。">
      {claims.map(({ id, claim, status, source, locator, excerpt, artifact_path, limitations }) => (
        <li key={id} className="space-y-1 px-3 py-2 wrap-anywhere select-text">
          <div className="flex items-baseline gap-2">
            <span className="shrink-0 font-mono text-2xs text-faint">{id}</span>
            <p className="flex-1">{claim}</p>
            <Badge tone={CLAIM_STATES[status].tone}>{CLAIM_STATES[status].label}</Badge>
          </div>
          {excerpt && <p className="border-l-2 border-line-strong pl-2 text-xs text-muted">{excerpt}</p>}
          <p className="text-xs text-faint empty:hidden">
            {[source, locator, artifact_path, limitations].filter(Boolean).join(" · ")}
          </p>
        </li>
      ))}
    </Group>
  );
}
