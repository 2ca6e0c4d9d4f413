// The strip at the left: one button per stage, then the palette, the model settings and the theme.

import { Command, Cpu, Moon, Sun, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cx, Logo, StatusDot, Tooltip, useIsDark } from "@/ui";
import { STAGES, type Stage } from "../stages";
import { modelsConfigured, useModels } from "../state/models";
import { goToStage, openDialog, openSettings, useNavigation } from "../state/navigation";
import { usePapers } from "../state/papers";
import { toggleTheme } from "../state/theme";

const MAX_COUNT = 99;
const DOT = "absolute top-1.5 right-3";

export function Rail() {
  const dark = useIsDark();
  return (
    <nav aria-label="工作舱" className="flex w-17 shrink-0 flex-col items-center gap-1 border-r bg-sunken pt-3 pb-2">
      <Logo className="mb-3" />
      {STAGES.map((stage) => (
        <StageButton key={stage.id} stage={stage} />
      ))}
      <span className="flex-1" />
      <RailButton icon={Command} label="Ctrl+K" tooltip="全局学术命令面板" onClick={() => openDialog("palette")} />
      <ModelButton />
      <RailButton
        icon={dark ? Sun : Moon}
        label={dark ? "浅色" : "深色"}
        tooltip="切换浅色瓷白 / 深色曜石主题"
        onClick={toggleTheme}
      />
    </nav>
  );
}

function StageButton({ stage }: { stage: Stage }) {
  const current = useNavigation((navigation) => navigation.stage === stage.id);
  const busy = useNavigation((navigation) => navigation.busy[stage.id]);
  const count = usePapers(({ papers }) => (stage.id === "library" ? papers.length : 0));
  return (
    <RailButton
      icon={stage.icon}
      label={stage.label}
      tooltip={`${stage.label}（Ctrl+${stage.digit}）`}
      current={current}
      onClick={() => goToStage(stage.id)}
    >
      {busy && <StatusDot tone="accent" pulse title="后台任务运行中" className={DOT} />}
      {count > 0 && (
        <span className="absolute top-0.5 left-8.5 min-w-3.5 rounded-full bg-line px-1 text-[10px] leading-3.5 font-normal text-muted tabular-nums">
          {count > MAX_COUNT ? `${MAX_COUNT}+` : count}
        </span>
      )}
    </RailButton>
  );
}

function ModelButton() {
  const { config, loaded } = useModels();
  const usable = config !== null && modelsConfigured(config);
  const tooltip = usable
    ? `模型配置：Fast=${config.fast_model} / Pro=${config.pro_model}（点击修改/测试连接）`
    : "尚未配置云端模型与 API Key（点击前往设置）";
  return (
    <RailButton icon={Cpu} label="模型" tooltip={tooltip} onClick={openSettings}>
      {loaded && !usable && <StatusDot tone="warning" pulse className={DOT} />}
    </RailButton>
  );
}

interface RailButtonProps {
  icon: LucideIcon;
  label: string;
  tooltip: string;
  current?: boolean;
  onClick: () => void;
  /** Marks in the button's corner. */
  children?: ReactNode;
}

function RailButton({ icon: Icon, label, tooltip, current, onClick, children }: RailButtonProps) {
  return (
    <Tooltip content={tooltip} side="right">
      <button
        type="button"
        aria-label={label}
        aria-current={current ? "page" : undefined}
        onClick={onClick}
        className={cx(
          "relative flex h-13 w-14.5 shrink-0 flex-col items-center justify-center gap-1 rounded-lg text-2xs transition-colors",
          current ? "bg-raised font-medium text-accent shadow-card" : "text-muted hover:bg-hover hover:text-ink",
        )}
      >
        <Icon className="size-4.5" />
        {label}
        {children}
      </button>
    </Tooltip>
  );
}
