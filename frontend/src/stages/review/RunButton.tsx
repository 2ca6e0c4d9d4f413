// The button that starts a tab's agent and, while it runs, stops it.

import type { LucideIcon } from "lucide-react";
import { Square } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "@/ui";

interface RunButtonProps {
  busy: boolean;
  icon: LucideIcon;
  disabled?: boolean;
  onRun: () => void;
  onStop: () => void;
  children: ReactNode;
}

export function RunButton({ busy, icon, disabled, onRun, onStop, children }: RunButtonProps) {
  return busy ? (
    <Button icon={Square} onClick={onStop}>
      停止
    </Button>
  ) : (
    <Button variant="primary" icon={icon} disabled={disabled} onClick={onRun}>
      {children}
    </Button>
  );
}
