// The paper workshop: the conversation with the writing agents, beside the work that they do.

import { ClipboardList, LayoutTemplate, PenLine, RotateCw, ScrollText, ShieldCheck, ShieldOff } from "lucide-react";
import { useEffect } from "react";
import { useStageConversation } from "@/agent/hooks";
import { restartAgent, useAgentRuntime } from "@/agent/runtime";
import { ConversationBeside, ModelTierSelect } from "@/agent/views/ConversationBeside";
import { ConversationView, type Invitation } from "@/agent/views/ConversationView";
import type { StageProps } from "@/app/stages";
import { useHandoff, workshopMaterialRequests } from "@/app/state/handoffs";
import { useNavigation } from "@/app/state/navigation";
import { useRefreshWhileShown } from "@/lib/useRefreshWhileShown";
import { onCloseRequested } from "@/native/bridge";
import { Attachment, Button, confirm, SegmentedControl, Tooltip, type MenuEntry } from "@/ui";
import { useWorkshop, useWorkshopState, WorkshopContext, workshopOf } from "./model/workshop";
import { TemplateButton } from "./TemplateButton";
import { WorkPane } from "./WorkPane";

const INVITATION: Invitation = {
  heading: "把材料写成论文",
  description: "智能体在课题文件夹里规划、撰写并编译；引用经过核验，稿件须通过门禁。",
  suggestions: [
    { icon: ClipboardList, title: "先定计划", draft: "阅读工作区里的材料，和我一起确定研究问题、贡献与论文结构" },
    { icon: PenLine, title: "起草全文", draft: "根据现有的计划、数据和任务文献起草论文，编译并通过门禁" },
    { icon: ScrollText, title: "撰写综述", draft: "以任务文献为基础写一篇文献综述，按方法路线组织" },
    { icon: ShieldCheck, title: "投稿前自查", draft: "逐条核对主稿的主张、引用与数字，列出投稿前必须解决的问题" },
  ],
};
const MODES = [
  { value: "paper-build", label: "写作" },
  { value: "paper-plan", label: "规划" },
] as const;

export default function WorkshopStage({ project, active }: StageProps) {
  const workshop = workshopOf(project);
  useStageConversation(workshop.conversation, "autopaper", active);
  useHandoff(workshopMaterialRequests, () => workshop.show("materials"));
  useEffect(() => onCloseRequested(() => workshop.file.save()), [workshop]);
  useRefreshWhileShown(workshop, active);

  return (
    <WorkshopContext value={workshop}>
      <ConversationBeside
        conversation={workshop.conversation}
        ratio={0.4}
        min={0.3}
        talk={<WritingConversation />}
        work={<WorkPane />}
      />
    </WorkshopContext>
  );
}

/** The setting is read when the agent starts, so changing it ends whatever the agent is doing. */
async function askAndRestart(fullPermissions: boolean | null) {
  const busy = Object.values(useNavigation.getState().busy).some(Boolean);
  const question = { title: "重启智能体？", message: "正在进行的任务会被中断。", confirmLabel: "重启", danger: true };
  if (!busy || (await confirm(question))) await restartAgent(fullPermissions);
}

function WritingConversation() {
  const { store } = useWorkshop();
  const agentId = useWorkshopState((state) => state.agentId);
  const modelTier = useWorkshopState((state) => state.modelTier);
  const template = useWorkshopState((state) => state.template);
  const { status, restarting } = useAgentRuntime();
  const full = status?.allow_expert_bash ?? false;
  const disabled = !status || restarting;

  const menu: MenuEntry[] = [
    { label: "重新加载智能体", icon: RotateCw, disabled, onSelect: () => askAndRestart(null) },
  ];
  const actions = status && (
    <Tooltip content={full ? "命令自动执行；点击改为每次询问" : "命令须经你批准；点击改为自动执行"}>
      <Button
        size="sm"
        variant="ghost"
        icon={full ? ShieldOff : ShieldCheck}
        busy={restarting}
        onClick={() => askAndRestart(!full)}
      >
        {full ? "完全权限" : "安全询问"}
      </Button>
    </Tooltip>
  );
  const tools = (
    <>
      <TemplateButton />
      <SegmentedControl
        label="工作模式"
        options={MODES}
        value={agentId}
        onChange={(id) => store.setState({ agentId: id })}
      />
      <ModelTierSelect value={modelTier} onChange={(tier) => store.setState({ modelTier: tier })} />
    </>
  );
  const extras = template && (
    <Attachment label="不再使用此模板" onRemove={() => store.setState({ template: null })}>
      <LayoutTemplate className="size-3.5" />
      <span className="truncate">{template.title}</span>
    </Attachment>
  );
  const placeholder = agentId === "paper-plan" ? "说说你的研究想法，先把计划谈清楚…" : "告诉智能体要写什么、改什么…";
  return (
    <ConversationView
      bar={{ title: "论文工坊", menu, actions }}
      box={{ placeholder, tools, extras }}
      invitation={INVITATION}
    />
  );
}
