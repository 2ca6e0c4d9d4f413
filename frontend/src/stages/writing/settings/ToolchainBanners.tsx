// What is missing on this machine to compile or to jump between source and PDF, with the way to get it.

import { useState } from "react";
import { installSynctex } from "@/native/latex";
import { Banner, Button, reportError, toast } from "@/ui";
import { ENGINES, useToolchain } from "../session/engine";
import { useWorkspace } from "../session/workspace";

export function ToolchainBanners() {
  const workspace = useWorkspace();
  const { detected, synctexMissing } = useToolchain();
  const [installing, setInstalling] = useState(false);
  const showDistributions = () => workspace.showDialog("distributions");
  const dismiss = () => useToolchain.setState({ synctexMissing: false });

  async function install() {
    setInstalling(true);
    try {
      if (await installSynctex()) toast.success("SyncTeX installed");
      else showDistributions();
      dismiss();
    } catch (error) {
      reportError("SyncTeX installation failed", error);
    }
    setInstalling(false);
  }

  if (detected && !ENGINES.some((engine) => detected[engine].available)) {
    const action = (
      <Button size="sm" onClick={showDistributions}>
        Install LaTeX
      </Button>
    );
    return (
      <Banner flush tone="warning" actions={action}>
        No LaTeX compiler was found. Install a TeX distribution to compile your paper.
      </Banner>
    );
  }
  if (!synctexMissing) return null;
  const action = (
    <Button size="sm" busy={installing} onClick={install}>
      Install SyncTeX
    </Button>
  );
  return (
    <Banner flush tone="warning" actions={action} onDismiss={dismiss}>
      SyncTeX is not installed. It is needed to jump between the source and the PDF.
    </Banner>
  );
}
