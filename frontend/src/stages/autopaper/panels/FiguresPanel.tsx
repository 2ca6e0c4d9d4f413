// The workspace's figures, one card for each with all its formats and its script.

import { ChartSpline } from "lucide-react";
import { extensionOf } from "@/lib/paths";
import { Button, EmptyState } from "@/ui";
import { figureGroups } from "../model/files";
import { DomainPacks } from "./DomainPacks";
import { FigureThemePanel } from "./FigureThemePanel";
import { useInventory, useWorkshop } from "../model/workshop";
import { ImagePreview } from "./previews";

export function FiguresPanel() {
  const { dir } = useWorkshop();
  const groups = figureGroups(useInventory());
  return (
    <div className="flex min-h-0 flex-1 flex-col overflow-y-auto">
      {groups.length === 0 ? (
        <EmptyState
          icon={ChartSpline}
          title="还没有图表"
          description="工作区里的图会按名称归组，连同绘图脚本列在这里。"
        />
      ) : (
        <FigureCards />
      )}
      {dir && <FigureThemePanel key={dir} dir={dir} />}
      <DomainPacks />
    </div>
  );
}

function FigureCards() {
  const workshop = useWorkshop();
  const inventory = useInventory();
  const groups = figureGroups(inventory);
  const stampOf = (path: string) => inventory.figure_files.find(({ rel_path }) => rel_path === path)?.modified_ms;
  return (
    <ul aria-label="图表" className="grid grid-cols-[repeat(auto-fill,minmax(200px,1fr))] gap-3 p-4">
      {groups.map(({ name, files, preview }) => (
        <li key={files[0]} className="rounded-lg border bg-surface">
          <button
            type="button"
            aria-label={`查看 ${name}`}
            className="flex h-36 w-full flex-col justify-center border-b"
            onClick={() => workshop.openFile(preview ?? files[0]!)}
          >
            {preview ? (
              <ImagePreview key={preview} dir={workshop.dir} path={preview} stamp={stampOf(preview)} />
            ) : (
              <ChartSpline className="mx-auto size-6 text-faint" />
            )}
          </button>
          <p className="truncate px-3 pt-2 font-medium">{name}</p>
          <div className="flex flex-wrap px-1 pb-1">
            {files.map((file) => (
              <Button key={file} size="sm" variant="ghost" title={file} onClick={() => workshop.openFile(file)}>
                {extensionOf(file).toUpperCase()}
              </Button>
            ))}
          </div>
        </li>
      ))}
    </ul>
  );
}
