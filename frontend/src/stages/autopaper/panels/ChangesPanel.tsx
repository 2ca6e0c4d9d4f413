// The files that the open session has changed, each against what it held before the session.

import { FileDiff, Pencil } from "lucide-react";
import { useEffect, useState } from "react";
import { DiffEditor } from "@/editor";
import { FILE_ICONS, fileKind } from "@/files/tree";
import { errorText } from "@/lib/errors";
import { isMissingFileError } from "@/native/files";
import { readWorkspaceFile } from "@/native/workspace";
import { Banner, EmptyState, ErrorState, IconButton, LoadingState, NavItem } from "@/ui";
import { originalText, type ChangedFile } from "../model/changes";
import { useInventory, useWorkshop } from "../model/workshop";

export function ChangesPanel({ files }: { files: ChangedFile[] }) {
  const workshop = useWorkshop();
  const [chosen, setChosen] = useState<string>();
  const shown = files.find(({ path }) => path === chosen) ?? files[0];
  if (!shown) {
    return (
      <EmptyState icon={FileDiff} title="本会话还没有改动文件" description="智能体写入或修改的文件会在这里逐行对比。" />
    );
  }
  return (
    <>
      <ul aria-label="改动的文件" className="max-h-1/3 shrink-0 overflow-y-auto border-b p-1.5">
        {files.map(({ path }) => (
          <li key={path} className="flex items-center gap-1">
            <NavItem
              icon={FILE_ICONS[fileKind(path)]}
              active={path === shown.path}
              className="shrink!"
              onClick={() => setChosen(path)}
            >
              {path}
            </NavItem>
            <IconButton icon={Pencil} size="sm" label="在编辑器中打开" onClick={() => workshop.openFile(path)} />
          </li>
        ))}
      </ul>
      <Comparison key={shown.path} file={shown} />
    </>
  );
}

function Comparison({ file }: { file: ChangedFile }) {
  const { dir } = useWorkshop();
  const inventory = useInventory();
  const [current, setCurrent] = useState<{ text: string } | { error: string }>();
  useEffect(() => {
    readWorkspaceFile(dir, file.path).then(
      (text) => setCurrent({ text }),
      (error) => setCurrent(isMissingFileError(error) ? { text: "" } : { error: errorText(error) }),
    );
  }, [dir, file.path, inventory]);

  if (!current) return <LoadingState />;
  if ("error" in current) return <ErrorState title="无法读取文件" message={current.error} />;
  const original = originalText(file, current.text);
  return (
    <>
      {original === null && <Banner flush>无法还原此文件在会话之前的内容，以下是它现在的全文。</Banner>}
      <DiffEditor path={file.path} original={original ?? ""} modified={current.text} inline={!original} />
    </>
  );
}
