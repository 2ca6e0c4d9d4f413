// What to do first. It shows while the profile is still new: no account, no model chosen and an empty library.

import { useState } from "react";
import type { LlmConfig } from "@/native/models";
import { Banner, Button } from "@/ui";
import { openLibrary } from "../state/handoffs";
import { DEFAULT_MODEL, isSignedIn, useModels, usesLocalGateway } from "../state/models";
import { openSettings } from "../state/navigation";
import { usePapers } from "../state/papers";

const SIGN_IN = {
  action: "登录并选择模型",
  advice: "登录后即可让 AI 调研文献、撰写论文；文献库与 LaTeX 写作无需登录。",
};
const CHOOSE_MODELS = { action: "选择模型", advice: "选好本机模型服务中的模型，即可让 AI 调研文献、撰写论文。" };

function firstStep(config: LlmConfig | null) {
  if (isSignedIn(config)) return null;
  if (!usesLocalGateway(config)) return SIGN_IN;
  return config?.pro_model === DEFAULT_MODEL ? CHOOSE_MODELS : null;
}

export function Welcome() {
  const step = useModels(({ config, loaded }) => loaded && firstStep(config));
  const noPapers = usePapers(({ papers, loaded }) => loaded && papers.length === 0);
  const [dismissed, setDismissed] = useState(false);
  if (dismissed || !step || !noPapers) return null;
  return (
    <Banner
      flush
      className="pl-4"
      onDismiss={() => setDismissed(true)}
      actions={
        <>
          <Button size="sm" variant="primary" onClick={openSettings}>
            {step.action}
          </Button>
          <Button size="sm" onClick={() => openLibrary("all")}>
            先导入文献
          </Button>
        </>
      }
    >
      <strong className="font-medium">欢迎使用 Velmora Zelmar。</strong>
      <span className="text-muted">{step.advice}</span>
    </Banner>
  );
}
