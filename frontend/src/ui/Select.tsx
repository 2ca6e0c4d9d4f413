import { clsx } from "clsx";
import { ChevronDown } from "lucide-react";
import { useEffect, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from "react";
import { firstFrameDrawn } from "./firstFrame";

export interface SelectOption<Value extends string = string> {
  /** Never the empty text, which stands for "nothing chosen". */
  value: Value;
  label: ReactNode;
  description?: ReactNode;
  disabled?: boolean;
}

export interface SelectProps<Value extends string> {
  value: Value | null | undefined;
  onChange: (value: Value) => void;
  options: readonly SelectOption<Value>[];
  /** The accessible name. */
  label: string;
  placeholder?: string;
  /** "field" fills a form's row; "ghost" has no box and suits a toolbar. */
  variant?: "field" | "ghost";
  disabled?: boolean;
  className?: string;
}

const TRIGGERS = {
  field: "control h-8 px-2.5",
  ghost: "h-7 min-w-0 rounded-md px-2 enabled:hover:bg-hover disabled:opacity-50 aria-expanded:bg-hover",
};

export function triggerClass(variant: SelectProps<string>["variant"] = "field", className?: string) {
  return clsx(
    "inline-flex items-center justify-between gap-1.5 data-placeholder:text-faint",
    TRIGGERS[variant],
    className,
  );
}

const OPEN_KEYS = new Set([" ", "Enter", "ArrowUp", "ArrowDown"]);

/**
 * The closed list as the list draws it, for as long as the list's code is on the way: the header's list is in the first
 * frame, which that code would hold back. A press or an opening key meanwhile opens the list once it is there.
 */
function ClosedSelect<Value extends string>(props: SelectProps<Value> & { onOpen: () => void }) {
  const { value, options, label, placeholder, variant, disabled, className, onOpen } = props;
  const chosen = options.find((option) => option.value === value);
  return (
    <button
      type="button"
      role="combobox"
      aria-label={label}
      aria-expanded={false}
      data-state="closed"
      data-placeholder={chosen ? undefined : ""}
      disabled={disabled}
      className={triggerClass(variant, className)}
      onPointerDown={(event: PointerEvent) => event.button === 0 && onOpen()}
      onKeyDown={(event: KeyboardEvent) => OPEN_KEYS.has(event.key) && onOpen()}
    >
      <span className="truncate">
        <span style={{ pointerEvents: "none" }}>{chosen ? chosen.label : placeholder}</span>
      </span>
      <ChevronDown className="size-3.5 text-faint" />
    </button>
  );
}

let loaded: typeof import("./SelectList") | undefined;
const loadList = () => import("./SelectList").then((module) => (loaded = module));

/** A drop-down list of options, of which one or none is chosen. */
export function Select<Value extends string>(props: SelectProps<Value>) {
  const [list, setList] = useState(loaded);
  const [opening, setOpening] = useState(false);
  useEffect(() => {
    if (!list) void firstFrameDrawn.then(loadList).then(setList);
  }, [list]);
  if (list) return <list.default {...props} defaultOpen={opening} />;
  const open = () => {
    setOpening(true);
    void loadList().then(setList);
  };
  return <ClosedSelect {...props} onOpen={open} />;
}
