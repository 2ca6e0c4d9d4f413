// What a panel shows in place of content (empty, loading, failed), and the banner that stands above content.

import { clsx } from "clsx";
import { CircleAlert, CircleCheck, Info, RotateCw, TriangleAlert, X, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { TONE_GROUND, TONE_TEXT, type Tone } from "./Badge";
import { Button, IconButton } from "./Button";
import { Spinner } from "./Progress";

const CENTRED = "flex h-full min-h-fit w-full flex-1 flex-col items-center justify-center p-6 text-center";

interface EmptyStateProps {
  icon?: LucideIcon;
  tone?: Tone;
  title: string;
  description?: ReactNode;
  /** For a whole stage: the title is set large, in the serif face. */
  large?: boolean;
  className?: string;
  /** What the user can do next. */
  children?: ReactNode;
}

export function EmptyState(props: EmptyStateProps) {
  const { icon: Icon, tone = "neutral", title, description, large, className, children } = props;
  return (
    <div className={clsx(CENTRED, className)}>
      {Icon && (
        <div className={clsx("mb-3 grid size-10 place-items-center rounded-xl", TONE_GROUND[tone], TONE_TEXT[tone])}>
          <Icon className="size-5" />
        </div>
      )}
      <p className={large ? "mb-1 font-serif text-2xl" : "font-medium"}>{title}</p>
      {description && (
        <div className={clsx("mt-1 max-w-md wrap-anywhere text-muted", !large && "text-xs")}>{description}</div>
      )}
      {children && <div className="mt-4 flex flex-wrap justify-center gap-2">{children}</div>}
    </div>
  );
}

export function LoadingState({ label = "正在加载…", className }: { label?: string; className?: string }) {
  return (
    <div role="status" className={clsx(CENTRED, "gap-2 text-xs text-faint", className)}>
      <Spinner />
      {label}
    </div>
  );
}

interface ErrorStateProps {
  title: string;
  message?: ReactNode;
  onRetry?: () => void;
  retryLabel?: string;
}

export function ErrorState({ title, message, onRetry, retryLabel = "重试" }: ErrorStateProps) {
  return (
    <div role="alert" className="flex h-full flex-1">
      <EmptyState icon={CircleAlert} tone="danger" title={title} description={message}>
        {onRetry && (
          <Button icon={RotateCw} onClick={() => onRetry()}>
            {retryLabel}
          </Button>
        )}
      </EmptyState>
    </div>
  );
}

const BANNER_ICONS: Record<Tone, LucideIcon> = {
  neutral: Info,
  accent: Info,
  success: CircleCheck,
  warning: TriangleAlert,
  danger: CircleAlert,
};

interface BannerProps {
  tone?: Tone;
  /** Spans a panel from edge to edge instead of standing in it as a card. */
  flush?: boolean;
  actions?: ReactNode;
  onDismiss?: () => void;
  className?: string;
  children: ReactNode;
}

export function Banner({ tone = "accent", flush, actions, onDismiss, className, children }: BannerProps) {
  const Icon = BANNER_ICONS[tone];
  return (
    <div
      role={tone === "danger" ? "alert" : "status"}
      className={clsx(
        "flex shrink-0 items-start gap-2 px-3 py-1.5 text-xs",
        flush ? "border-b" : "rounded-lg",
        TONE_GROUND[tone],
        className,
      )}
    >
      <Icon className={clsx("mt-[5px] size-3.5", TONE_TEXT[tone])} />
      <div className="min-w-0 flex-1 py-[3px] wrap-anywhere">{children}</div>
      {actions}
      {onDismiss && <IconButton icon={X} label="关闭提示" size="sm" onClick={() => onDismiss()} />}
    </div>
  );
}
