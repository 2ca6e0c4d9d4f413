// The Python domain packs that the agent draws discipline-specific figures with, and their installation.

import { useEffect, useState } from "react";
import {
  installDomainPack,
  listDomainPacks,
  onDomainPackProgress,
  type DomainPack,
  type DomainPackProgress,
} from "@/native/packs";
import { Badge, Banner, Button, ProgressBar, reportError, SectionLabel, toast } from "@/ui";

const BANNER_MS = 4000;

function useDomainPacks() {
  const [packs, setPacks] = useState<DomainPack[]>([]);
  const [progress, setProgress] = useState<DomainPackProgress | null>(null);
  const [installing, setInstalling] = useState<string | null>(null);

  const reload = () =>
    listDomainPacks()
      .then(setPacks)
      .catch((error) => reportError("读取学科包失败", error));

  useEffect(() => {
    void reload();
    let clear: ReturnType<typeof setTimeout> | undefined;
    const listening = onDomainPackProgress((event) => {
      clearTimeout(clear);
      setProgress(event);
      if (event.stage === "ready" || event.stage === "error") {
        if (event.stage === "ready") void reload();
        clear = setTimeout(() => setProgress(null), BANNER_MS);
      }
    });
    return () => {
      clearTimeout(clear);
      void listening.then((unlisten) => unlisten());
    };
  }, []);

  async function install(pack: DomainPack) {
    setInstalling(pack.id);
    try {
      const done = await installDomainPack(pack.id, pack.installed);
      toast.success(
        done.from_cache
          ? `${done.name} 已就绪（本地缓存）`
          : `${done.name} 安装完成（${done.installer_used} / ${done.mirror_used}）`,
      );
    } catch (error) {
      reportError(`安装 ${pack.name} 失败`, error);
    }
    setInstalling(null);
    void reload();
  }

  return { packs, progress, installing, install };
}

export function DomainPacks() {
  const { packs, progress, installing, install } = useDomainPacks();
  if (packs.length === 0) return null;
  return (
    <section aria-label="学科绘图包" className="border-t p-4">
      <SectionLabel>学科绘图包</SectionLabel>
      {progress && (
        <Banner tone={progress.stage === "error" ? "danger" : progress.stage === "ready" ? "success" : "accent"}>
          <p>{progress.message}</p>
          <ProgressBar value={progress.progress / 100} label={progress.message} className="mt-1" />
        </Banner>
      )}
      <ul className="mt-2 space-y-2">
        {packs.map((pack) => (
          <li key={pack.id} className="flex items-start gap-3 rounded-lg border bg-surface p-3">
            <div className="min-w-0 flex-1">
              <p className="font-medium">
                {pack.name} {pack.installed && <Badge tone="success">已安装</Badge>}
              </p>
              <p className="text-xs text-muted">{pack.description}</p>
              <p className="text-xs text-faint">
                {pack.packages.join(" · ")} · {pack.licenses}
              </p>
            </div>
            <Button
              size="sm"
              variant={pack.installed ? "ghost" : "primary"}
              busy={installing === pack.id}
              disabled={installing !== null}
              onClick={() => void install(pack)}
            >
              {pack.installed ? "重新安装" : "安装"}
            </Button>
          </li>
        ))}
      </ul>
    </section>
  );
}
