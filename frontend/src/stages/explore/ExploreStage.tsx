// The explore stage: a conversation with the literature agents and, once they have found papers, the pool beside it.

import { FileDown, GitCompareArrows, LibraryBig, Lightbulb, Map as MapIcon, PanelRight } from "lucide-react";
import { useMemo, useState } from "react";
import {
  ConversationContext,
  useConversationState,
  useMessages,
  useStageConversation,
  useToolCalls,
} from "@/agent/hooks";
import { ConversationView, type Invitation } from "@/agent/views/ConversationView";
import { AnswerContext } from "@/agent/views/Parts";
import type { StageProps } from "@/app/stages";
import { IconButton, SidePane } from "@/ui";
import { ExplorationContext, explorationOf, useExploration } from "./exploration";
import { AnswerWithPlan } from "./PlanCard";
import { poolOf, silentSources } from "./pool";
import { PoolPanel } from "./PoolPanel";
import { SearchTools } from "./SearchTools";

const INVITATION: Invitation = {
  heading: "从一个研究问题开始",
  description: "智能体会检索你的文献库与多个学术数据库，阅读原文，并为每个结论附上可核对的出处。",
  suggestions: [
    { icon: MapIcon, title: "摸清一个领域", draft: "梳理图神经网络预测分子性质的主要技术路线" },
    {
      icon: GitCompareArrows,
      title: "比较几种方法",
      draft: "比较检索增强生成与长上下文模型的效果和局限",
    },
    { icon: Lightbulb, title: "寻找研究空白", draft: "钙钛矿电池的长期稳定性还有哪些问题未解决？" },
    { icon: LibraryBig, title: "回顾已有文献", draft: "总结本课题已收录文献的主要结论与分歧" },
  ],
};

export default function ExploreStage({ project, active }: StageProps) {
  const exploration = explorationOf(project);
  useStageConversation(exploration.conversation, "explore", active);
  return (
    <ExplorationContext value={exploration}>
      <ConversationContext value={exploration.conversation}>
        <AnswerContext value={AnswerWithPlan}>
          <Layout key={project.projectId} />
        </AnswerContext>
      </ConversationContext>
    </ExplorationContext>
  );
}

function Layout() {
  const exploration = useExploration();
  const sessionId = useConversationState((state) => state.sessionId);
  const begun = useMessages().length > 0;
  const calls = useToolCalls();
  const pool = useMemo(() => poolOf(calls), [calls]);
  const [poolOpen, setPoolOpen] = useState(true);
  const [poolWidth, setPoolWidth] = useState(400);

  const actions = (
    <>
      <IconButton
        icon={FileDown}
        label="导出调研报告"
        disabled={!begun}
        onClick={() => exploration.exportReport(calls)}
      />
      {pool.length > 0 && (
        <IconButton icon={PanelRight} label="候选文献池" active={poolOpen} onClick={() => setPoolOpen(!poolOpen)} />
      )}
    </>
  );
  const placeholder = begun ? "继续追问，或换一个角度检索…" : "描述你的研究问题，Enter 发送，Shift+Enter 换行";
  return (
    <div className="flex min-h-0 flex-1">
      <ConversationView
        bar={{ title: "文献探索", actions }}
        box={{ placeholder, tools: <SearchTools /> }}
        invitation={INVITATION}
      />
      {pool.length > 0 && (
        <div className={poolOpen ? "contents" : "hidden"}>
          <SidePane side="right" label="候选文献池宽度" size={poolWidth} onResize={setPoolWidth} min={320} max={520}>
            <PoolPanel key={sessionId} pool={pool} silent={silentSources(calls)} />
          </SidePane>
        </div>
      )}
    </div>
  );
}
