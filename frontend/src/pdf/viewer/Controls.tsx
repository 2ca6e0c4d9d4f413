// The viewer's toolbar controls for the page number and the zoom.

import { ChevronDown, ChevronUp, Minus, Plus } from "lucide-react";
import { useState } from "react";
import { Button, IconButton, Input, isComposing, Menu } from "@/ui";
import { ZOOM_STEPS, type Zoom } from "./layout";

interface PageControlProps {
  page: number;
  pageCount: number;
  onJump: (page: number) => void;
}

export function PageControl({ page, pageCount, onJump }: PageControlProps) {
  const [typed, setTyped] = useState<string | null>(null);

  function commit() {
    if (typed) onJump(Number(typed));
    setTyped(null);
  }

  return (
    <div className="flex shrink-0 items-center gap-0.5">
      <span className="flex @max-xl:hidden">
        <IconButton icon={ChevronUp} label="上一页" disabled={page <= 1} onClick={() => onJump(page - 1)} />
        <IconButton icon={ChevronDown} label="下一页" disabled={page >= pageCount} onClick={() => onJump(page + 1)} />
      </span>
      <Input
        aria-label="页码"
        inputMode="numeric"
        className="h-6! w-10 px-1! text-center text-xs tabular-nums"
        value={typed ?? page}
        onFocus={(event) => event.target.select()}
        onChange={(event) => setTyped(event.target.value.replace(/\D/g, ""))}
        onKeyDown={(event) => event.key === "Enter" && !isComposing(event) && commit()}
        onBlur={commit}
      />
      <span className="px-1 text-xs whitespace-nowrap text-faint tabular-nums">/ {pageCount}</span>
    </div>
  );
}

interface ZoomControlProps {
  zoom: Zoom;
  /** The factor that `zoom` comes to. */
  factor: number;
  onZoom: (zoom: Zoom) => void;
}

const percent = (factor: number) => `${Math.round(factor * 100)}%`;

export function ZoomControl({ zoom, factor, onZoom }: ZoomControlProps) {
  const smaller = ZOOM_STEPS.findLast((step) => step < factor - 0.01) ?? factor;
  const larger = ZOOM_STEPS.find((step) => step > factor + 0.01) ?? factor;
  const choice = (value: Zoom, label: string) => ({ label, checked: zoom === value, onSelect: () => onZoom(value) });
  const choices = [
    choice("width", "适合宽度"),
    choice("page", "适合整页"),
    "separator" as const,
    ...ZOOM_STEPS.map((step) => choice(step, percent(step))),
  ];
  return (
    <div className="flex shrink-0 items-center">
      <IconButton icon={Minus} label="缩小" className="@max-sm:hidden" onClick={() => onZoom(smaller)} />
      <Menu items={choices} align="center">
        <Button variant="ghost" size="sm" aria-label="缩放" className="w-11 tabular-nums">
          {percent(factor)}
        </Button>
      </Menu>
      <IconButton icon={Plus} label="放大" className="@max-sm:hidden" onClick={() => onZoom(larger)} />
    </div>
  );
}
