import { useState } from "react";
import { unique } from "@/lib/values";
import { pickFile } from "@/native/plugins";
import { Button, Checkbox, Dialog, Field, Input, Textarea } from "@/ui";
import { importZotero, quickAdd } from "../actions/imports";
import { nonBlankLines } from "../model/references";
import { hideDialog } from "../view";
import { FormButtons } from "./FormButtons";

export function QuickAddDialog() {
  const [text, setText] = useState("");
  const lines = unique(nonBlankLines(text));

  function submit() {
    hideDialog();
    void quickAdd(lines);
  }

  return (
    <Dialog
      title="快速添加文献"
      description="联网核验通过后，题录即加入文献库。"
      onClose={hideDialog}
      onSubmit={submit}
      footer={<FormButtons disabled={lines.length === 0}>添加{lines.length > 1 && ` ${lines.length} 篇`}</FormButtons>}
    >
      <Field label="DOI、arXiv 编号或完整标题" hint="每行一篇">
        <Textarea rows={5} value={text} onChange={(event) => setText(event.target.value)} />
      </Field>
    </Dialog>
  );
}

export function ZoteroDialog() {
  const [path, setPath] = useState("");
  const [useBbt, setUseBbt] = useState(true);

  async function browse() {
    const filters = [{ name: "SQLite Database", extensions: ["sqlite"] }];
    setPath((await pickFile({ title: "选择 zotero.sqlite", filters })) ?? path);
  }

  function submit() {
    hideDialog();
    void importZotero(path.trim() || null, useBbt);
  }

  return (
    <Dialog
      title="从 Zotero 同步"
      description="只读取数据库的快照，不会改动 Zotero 中的任何内容。"
      onClose={hideDialog}
      onSubmit={submit}
      footer={<FormButtons>开始同步</FormButtons>}
    >
      <div className="flex items-end gap-2">
        <Field label="Zotero 数据库（zotero.sqlite）" className="flex-1">
          <Input value={path} placeholder="留空则使用默认位置" onChange={(event) => setPath(event.target.value)} />
        </Field>
        <Button className="h-8!" onClick={browse}>
          浏览…
        </Button>
      </div>
      <Checkbox
        className="mt-4"
        label="采用 Better BibTeX 引用键（需要 Zotero 正在运行）"
        checked={useBbt}
        onChange={setUseBbt}
      />
    </Dialog>
  );
}
