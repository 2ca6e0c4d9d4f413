import { useModelsConfigured } from "../state/models";
import { openSettings } from "../state/navigation";
import { Banner, Button } from "@/ui";

/** Stands above whatever needs a model, while there is none. */
export function ModelNotice({ className }: { className?: string }) {
  if (useModelsConfigured()) return null;
  const action = (
    <Button size="sm" onClick={openSettings}>
      前往设置
    </Button>
  );
  return (
    <Banner tone="warning" actions={action} className={className}>
      尚未配置云端模型
    </Banner>
  );
}
