// Starting a research project: in a new folder, or in one the user already has.

import { Folder, FolderOpen, RotateCcw } from "lucide-react";
import { useState } from "react";
import { errorText } from "@/lib/errors";
import { Banner, Button, Dialog, Field, IconButton, Input, toast } from "@/ui";
import { ChoiceCard } from "../frame/ChoiceCard";
import { closeDialog } from "../state/navigation";
import { askAndBindFolder, askForFolder, MANAGED_FOLDER } from "./actions";
import { createProject } from "./operations";

const LAYOUTS = [
  {
    scaffold: false,
    title: "空白工作文件夹（推荐）",
    hint: "不预建任何文件与目录，随研究进展按需添加文稿、数据与脚本。",
  },
  {
    scaffold: true,
    title: "标准论文工程模板",
    hint: "预建 data / figures / scripts / evidence / manuscript / BRIEF.md。",
  },
];

const GROUP_LABEL = "mb-1 text-xs font-medium text-muted";

export function NewProjectDialog() {
  const [name, setName] = useState("");
  const [parentDir, setParentDir] = useState<string | null>(null);
  const [scaffoldStandard, setScaffoldStandard] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function create() {
    setBusy(true);
    try {
      const project = await createProject({ name, parentDir, scaffoldStandard });
      toast.success(`已创建并切换至工作文件夹「${project.name}」`);
      closeDialog();
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  }

  async function bindExisting() {
    if (await askAndBindFolder()) closeDialog();
  }

  return (
    <Dialog
      title="新建研究项目 / 绑定本地工作文件夹"
      description="每个课题对应一个本地文件夹，文稿、数据与图表都保存在其中。"
      onClose={closeDialog}
      onSubmit={create}
      footer={
        <>
          <Button variant="ghost" icon={FolderOpen} className="mr-auto -ml-2.5" onClick={bindExisting}>
            打开已有文件夹
          </Button>
          <Button onClick={closeDialog}>取消</Button>
          <Button type="submit" variant="primary" busy={busy}>
            创建项目
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <Field label="项目名称">
          <Input value={name} placeholder="例如：量子强化学习综述" onChange={({ target }) => setName(target.value)} />
        </Field>
        <LocationField parentDir={parentDir} onChange={setParentDir} />
        <fieldset>
          <legend className={GROUP_LABEL}>初始目录结构</legend>
          <div className="grid grid-cols-2 gap-2">
            {LAYOUTS.map(({ scaffold, title, hint }) => (
              <ChoiceCard
                key={title}
                group="layout"
                checked={scaffold === scaffoldStandard}
                onChoose={() => setScaffoldStandard(scaffold)}
              >
                <span className="block font-medium">{title}</span>
                <span className="text-xs text-muted">{hint}</span>
              </ChoiceCard>
            ))}
          </div>
        </fieldset>
        {error && <Banner tone="danger">{error}</Banner>}
      </div>
    </Dialog>
  );
}

function LocationField({ parentDir, onChange }: { parentDir: string | null; onChange: (dir: string | null) => void }) {
  const choose = async () => onChange((await askForFolder("选择项目存放位置")) ?? parentDir);
  return (
    <fieldset className="min-w-0">
      <legend className={GROUP_LABEL}>存放位置</legend>
      <div className="flex h-8 items-center gap-2 rounded-md border bg-canvas pr-1 pl-2.5">
        <Folder className="size-3.5 text-faint" />
        <span className="flex-1 truncate" title={parentDir ?? undefined}>
          {parentDir ?? MANAGED_FOLDER}
        </span>
        {parentDir && <IconButton icon={RotateCcw} size="sm" label="恢复默认托管目录" onClick={() => onChange(null)} />}
        <Button size="sm" onClick={choose}>
          更改位置
        </Button>
      </div>
    </fieldset>
  );
}
