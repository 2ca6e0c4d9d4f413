// What to do first. It shows while the profile is still new: no account and an empty library.

import { useState } from "react";
import { Banner, Button } from "@/ui";
import { openLibrary } from "../state/handoffs";
import { isSignedIn, useModels } from "../state/models";
import { openSettings } from "../state/navigation";
import { usePapers } from "../state/papers";

export function Welcome() {
  const signedOut = useModels(({ config, loaded }) => loaded && !isSignedIn(config));
  const noPapers = usePapers(({ papers, loaded }) => loaded && papers.length === 0);
  const [dismissed, setDismissed] = useState(false);
  if (dismissed || !signedOut || !noPapers) return null;
  return (
    <Banner
      flush
      className="pl-4"
      onDismiss={() => setDismissed(true)}
      actions={
        <>
          <Button size="sm" variant="primary" onClick={openSettings}>
            登录并选择模型
          </Button>
          <Button size="sm" onClick={() => openLibrary("all")}>
            先导入文献
          </Button>
        </>
      }
    >
      <strong className="font-medium">欢迎使用 Velmora Zelmar。</strong>
      <span className="text-muted">登录后即可让 AI 调研文献、撰写论文；文献库与 LaTeX 写作无需登录。</span>
    </Banner>
  );
}
