// The slide workshop: the conversation with the slide agent beside the deck that it writes, and the presenter.

import { BookOpenText, LayoutList, Presentation, Wand2 } from "lucide-react";
import { useEffect } from "react";
import { useStageConversation } from "@/agent/hooks";
import { ConversationBeside, ModelTierSelect } from "@/agent/views/ConversationBeside";
import { ConversationView, type Invitation } from "@/agent/views/ConversationView";
import type { StageProps } from "@/app/stages";
import { slidePaperRequests, useHandoff } from "@/app/state/handoffs";
import { setProjectDeck } from "@/app/state/projects";
import { useRefreshWhileShown } from "@/lib/useRefreshWhileShown";
import { activeSlideProject, closeSlideProject, takeGeneration, useSlideProjects } from "@/app/state/slideProjects";
import { Attachment } from "@/ui";
import { slideWorkshopOf, SlideWorkshopContext, useSlideState, useSlideWorkshop } from "./model/workshop";
import { DeckPane } from "./views/DeckPane";
import { Presenter } from "./views/Presenter";

const INVITATION: Invitation = {
  heading: "把论文讲成一场报告",
  description: "智能体在工作区里规划并逐页写出 SVG 幻灯片；导出可编辑的 PowerPoint 与离线演示。",
  suggestions: [
    { icon: LayoutList, title: "先定大纲", draft: "读工作区里的论文，和我一起确定一场 15 分钟报告的大纲与每页结论" },
    { icon: Wand2, title: "直接成稿", draft: "根据工作区里的论文写一份 12 页左右的学术汇报幻灯片，并写好讲稿" },
    { icon: BookOpenText, title: "文献串讲", draft: "把我选定的文献做成一份组会文献串讲幻灯片，每篇一到两页" },
    { icon: Presentation, title: "答辩版本", draft: "把现有幻灯片改成答辩版本：加入研究背景、贡献总结与致谢页" },
  ],
};

export default function SlideStage({ project, active }: StageProps) {
  // Read again whenever the remembered list changes.
  useSlideProjects((state) => state.active);
  const paper = activeSlideProject(project.projectId, project.pptDeckId);
  return (
    <Workshop key={paper?.workspace_dir ?? ""} project={project} active={active} paperFolder={paper?.workspace_dir} />
  );
}

function Workshop({ project, active, paperFolder }: StageProps & { paperFolder?: string }) {
  const workshop = slideWorkshopOf(
    project,
    paperFolder ? activeSlideProject(project.projectId, project.pptDeckId) : null,
  );
  useStageConversation(workshop.conversation, "ppt", active);
  useHandoff(slidePaperRequests, (ids) => workshop.addPapers(ids));
  useEffect(() => {
    if (active && paperFolder && takeGeneration(paperFolder)) void workshop.generate();
  }, [workshop, active, paperFolder]);
  useRefreshWhileShown(workshop, active);

  return (
    <SlideWorkshopContext value={workshop}>
      <ConversationBeside
        conversation={workshop.conversation}
        ratio={0.36}
        min={0.25}
        talk={<SlideConversation />}
        work={<DeckPane />}
      >
        {active && <Presenter />}
      </ConversationBeside>
    </SlideWorkshopContext>
  );
}

function leavePaperProject(projectId: string) {
  closeSlideProject();
  void setProjectDeck(projectId, null);
}

function SlideConversation() {
  const workshop = useSlideWorkshop();
  const modelTier = useSlideState((state) => state.modelTier);
  const tools = <ModelTierSelect value={modelTier} onChange={(tier) => workshop.store.setState({ modelTier: tier })} />;
  const extras = workshop.paper && (
    <Attachment label="改回课题文件夹" onRemove={() => leavePaperProject(workshop.project.projectId)}>
      <BookOpenText className="size-3.5" />
      <span className="truncate">{workshop.paper.main_file}</span>
    </Attachment>
  );
  return (
    <ConversationView
      bar={{ title: "学术 PPT 工坊" }}
      box={{ placeholder: "告诉智能体要讲什么、改哪一页…", tools, extras }}
      invitation={INVITATION}
    />
  );
}
