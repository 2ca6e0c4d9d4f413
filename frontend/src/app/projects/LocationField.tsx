// Where a new project's folder goes: under a folder of the user's, or with null in the place the application manages.

import { Folder, RotateCcw } from "lucide-react";
import { Button, IconButton } from "@/ui";
import { askForFolder, MANAGED_FOLDER } from "./actions";

export function LocationField({
  parentDir,
  onChange,
}: {
  parentDir: string | null;
  onChange: (dir: string | null) => void;
}) {
  const choose = async () => onChange((await askForFolder("选择项目存放位置")) ?? parentDir);
  return (
    <fieldset className="min-w-0">
      <legend className="mb-1 text-xs font-medium text-muted">存放位置</legend>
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
