// Starting a research project: in a new folder, or in one the user already has.

import { FolderOpen } from "lucide-react";
import { useState } from "react";
import { errorText } from "@/lib/errors";
import { Banner, Button, Dialog, Field, Input, toast } from "@/ui";
import { ChoiceCard } from "../frame/ChoiceCard";
import { closeDialog } from "../state/navigation";
import { askAndBindFolder } from "./actions";
import { LocationField } from "./LocationField";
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

export default function NewProjectDialog() {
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
          <legend className="mb-1 text-xs font-medium text-muted">初始目录结构</legend>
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
