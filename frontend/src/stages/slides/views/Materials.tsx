// What the deck is made from besides the paper project: the library papers sent to the stage with the online
// material saved for each, and how pictures are to be drawn: the image model to ask for and the stock photo services
// that the media settings make available.

import { BookOpenText, ExternalLink, RotateCw } from "lucide-react";
import { usePapersById } from "@/app/state/papers";
import type { LibraryPaper } from "@/native/library";
import { openWorkspaceFileExternally } from "@/native/workspace";
import { attempt, Badge, EmptyState, Field, IconButton, Input, SectionLabel, Spinner } from "@/ui";
import type { Material } from "../model/materials";
import { useSlideState, useSlideWorkshop } from "../model/workshop";

export function Materials() {
  return (
    <div aria-label="素材" className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-4 py-3 *:max-w-3xl">
      <Papers />
      <Pictures />
    </div>
  );
}

function Papers() {
  const paperIds = useSlideState((state) => state.paperIds);
  const papers = usePapersById(paperIds);
  return (
    <section aria-label="文献素材">
      <SectionLabel>文献素材</SectionLabel>
      {papers.length === 0 ? (
        <EmptyState
          icon={BookOpenText}
          title="还没有选定文献"
          description="在文献库或探索里把文献发送到学术 PPT，它们的在线正文、图表与原图会存到工作区的 ppt-materials/ 供智能体使用。"
        />
      ) : (
        <ul className="flex flex-col gap-1">
          {papers.map((paper) => (
            <PaperRow key={paper.id} paper={paper} />
          ))}
        </ul>
      )}
    </section>
  );
}

function PaperRow({ paper }: { paper: LibraryPaper }) {
  const workshop = useSlideWorkshop();
  const material = useSlideState((state) => state.materials[paper.id]);
  return (
    <li aria-label={paper.title} className="flex items-center gap-2 rounded-md border px-3 py-2">
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm">{paper.title}</span>
        <MaterialLine material={material} />
      </span>
      {material?.state === "saved" && (
        <IconButton
          icon={ExternalLink}
          label="打开素材文件"
          onClick={() => attempt("打开失败", () => openWorkspaceFileExternally(workshop.dir, material.path))}
        />
      )}
      {material?.state === "none" && (
        <IconButton icon={RotateCw} label="重新获取" onClick={() => void workshop.fetchMaterial(paper.id)} />
      )}
    </li>
  );
}

function MaterialLine({ material }: { material: Material | undefined }) {
  const line = "mt-0.5 flex items-center gap-1.5 truncate text-xs";
  if (!material || material.state === "loading")
    return (
      <span role="status" className={`${line} text-muted`}>
        <Spinner className="size-3" /> 正在获取在线正文与原图…
      </span>
    );
  if (material.state === "none") return <span className={`${line} text-faint`}>没有可用的在线 HTML 版本</span>;
  return (
    <span className={`${line} text-muted`}>
      <Badge tone="success">已保存</Badge>
      <span className="truncate">{material.path}</span>
      {material.figures > 0 && <span className="shrink-0">· {material.figures} 张原图</span>}
    </span>
  );
}

function Pictures() {
  const workshop = useSlideWorkshop();
  const imageModel = useSlideState((state) => state.imageModel);
  const media = useSlideState((state) => state.media);
  const services = [
    ["Unsplash", media?.unsplash_has_key],
    ["Pexels", media?.pexels_has_key],
  ] as const;
  return (
    <section aria-label="配图" className="flex flex-col gap-2">
      <SectionLabel>配图</SectionLabel>
      <Field
        className="max-w-lg"
        label="生图模型"
        hint={`智能体用 AI 生成配图时使用的模型；留空则用设置里的${media?.image_model ? ` ${media.image_model}` : "生图模型"}。`}
      >
        <Input
          value={imageModel}
          placeholder={media?.image_model || "例如 gpt-image-1"}
          onChange={(event) => workshop.setImageModel(event.target.value)}
        />
      </Field>
      <div className="flex flex-wrap items-center gap-2 text-xs text-muted">
        <span>图库</span>
        {services.map(([name, configured]) => (
          <Badge key={name} tone={configured ? "success" : "neutral"}>
            {name} {media === null ? "…" : configured ? "已配置" : "未配置"}
          </Badge>
        ))}
        <span className="text-faint">密钥在设置的「摄影图库」里填写。</span>
      </div>
    </section>
  );
}
