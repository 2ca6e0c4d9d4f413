// Getting a TeX distribution: installed from here where the core can, and otherwise from its own page.

import { ArrowUpRight, Download } from "lucide-react";
import { useEffect, useState } from "react";
import { errorText } from "@/lib/errors";
import { useNativeEvent } from "@/lib/useNativeEvent";
import {
  getDistributions,
  installDistribution,
  installTectonic,
  onInstallProgress,
  openDownloadPage,
} from "@/native/latex";
import type { InstallProgress, TexDistribution } from "@/native/latex";
import { Badge, Banner, Button, Dialog, LoadingState, ProgressBar } from "@/ui";
import { detectToolchain } from "../session/engine";

/** What the core answers when asked to install a distribution that it cannot install here. */
const MANUAL_INSTALL = "Please download and install this distribution manually from the official website.";

interface Outcome {
  success: boolean;
  message: string;
}

const failed = (error: unknown): Outcome => ({ success: false, message: errorText(error) });

async function install(id: string): Promise<Outcome> {
  if (id === "tectonic") {
    const { available, version } = await installTectonic();
    const message = available
      ? `Tectonic installed (${version ?? "ready"})`
      : "Tectonic was downloaded but does not run.";
    return { success: available, message };
  }
  const { success, message, needs_restart } = await installDistribution(id);
  return { success, message: needs_restart ? `${message} Restart the application to use it.` : message };
}

export function DistributionDialog({ onClose }: { onClose: () => void }) {
  const [distributions, setDistributions] = useState<TexDistribution[] | null>(null);
  const [installing, setInstalling] = useState<string | null>(null);
  const [progress, setProgress] = useState<InstallProgress | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const showFailure = (error: unknown) => setOutcome(failed(error));
  useEffect(() => void getDistributions().then(setDistributions, showFailure), []);
  useNativeEvent(onInstallProgress, setProgress);

  async function start(id: string) {
    setInstalling(id);
    setProgress(null);
    setOutcome(await install(id).catch(failed));
    await detectToolchain();
    setInstalling(null);
  }

  return (
    <Dialog title="安装 TeX 发行版" description="编译论文需要一个 TeX 发行版，任选其一即可。" onClose={onClose}>
      {!distributions && !outcome && <LoadingState />}
      <ul className="flex flex-col gap-2">
        {distributions?.map(({ id, name, description, install_command, download_url }, index) => (
          <li key={id} className="flex items-center gap-1.5 rounded-lg border px-3 py-2.5">
            <div className="mr-2 min-w-0 flex-1">
              <p className="flex items-center gap-2 font-medium">
                {name}
                {index === 0 && <Badge tone="accent">推荐</Badge>}
              </p>
              <p className="text-xs text-muted">{description}</p>
              {!install_command && <p className="text-xs text-faint">{MANUAL_INSTALL}</p>}
            </div>
            {download_url && (
              <Button
                variant="ghost"
                icon={ArrowUpRight}
                onClick={() => openDownloadPage(download_url).catch(showFailure)}
              >
                官网
              </Button>
            )}
            {install_command && (
              <Button
                variant={index === 0 ? "primary" : "secondary"}
                icon={Download}
                busy={installing === id}
                disabled={installing !== null}
                onClick={() => start(id)}
              >
                安装
              </Button>
            )}
          </li>
        ))}
      </ul>
      {installing ? (
        <div className="mt-4">
          <ProgressBar label="安装进度" value={progress?.progress ?? undefined} />
          <p className="mt-1.5 truncate text-xs text-muted">{progress?.message ?? "正在准备…"}</p>
        </div>
      ) : (
        outcome && (
          <Banner tone={outcome.success ? "success" : "danger"} className="mt-3">
            {outcome.message}
          </Banner>
        )
      )}
    </Dialog>
  );
}
