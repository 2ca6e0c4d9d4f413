// The questions that stand above the editor while a file's text cannot go to disk.

import { useStore } from "zustand";
import { baseName } from "@/lib/paths";
import { Banner, Button } from "@/ui";
import { isDirty, type Buffer } from "../session/buffers";
import { useWorkspace } from "../session/workspace";

export function SaveTrouble() {
  const { buffers } = useWorkspace();
  const open = useStore(buffers.store, (tabs) => tabs.buffers);
  return [...open].map(([path, buffer]) => {
    if (buffer.conflict) return <Conflict key={path} path={path} buffer={buffer} disk={buffer.conflict.disk} />;
    if (!buffer.saveError || !isDirty(buffer)) return null;
    const retry = (
      <Button size="sm" onClick={() => buffers.save(path)}>
        重试
      </Button>
    );
    return (
      <Banner key={path} flush tone="danger" actions={retry}>
        {baseName(path)} 保存失败: {buffer.saveError}
      </Banner>
    );
  });
}

function Conflict({ path, buffer, disk }: { path: string; buffer: Buffer; disk: string | null }) {
  const workspace = useWorkspace();
  const name = baseName(path);

  function keep(version: "mine" | "disk") {
    workspace.view.setState({ comparison: null });
    void workspace.buffers.resolveConflict(path, version);
  }

  function compare(original: string) {
    workspace.showSource({ title: `${name}（磁盘 ↔ 我的修改）`, path, content: { original, modified: buffer.text } });
  }

  return (
    <Banner flush tone="warning">
      {name} 已在磁盘上被{disk === null ? "删除" : "修改"}，而这里还有未保存的修改。要保留哪一份？
      <div className="mt-1.5 flex flex-wrap gap-1.5">
        <Button size="sm" onClick={() => keep("mine")}>
          保留我的修改
        </Button>
        <Button size="sm" onClick={() => keep("disk")}>
          {disk === null ? "放弃并关闭" : "载入磁盘版本"}
        </Button>
        {disk !== null && (
          <Button size="sm" variant="ghost" onClick={() => compare(disk)}>
            比较
          </Button>
        )}
      </div>
    </Banner>
  );
}
