import { clsx } from "clsx";
import { Eye, EyeOff, Search, X } from "lucide-react";
import { useState, type ComponentProps, type ReactNode } from "react";
import { IconButton } from "./Button";
import { isComposing } from "./keyboard";

interface FieldProps {
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** Labels the one control inside it. */
export function Field({ label, hint, error, className, children }: FieldProps) {
  return (
    <div className={clsx("flex min-w-0 flex-col gap-1", className)}>
      <label className="flex flex-col gap-1">
        <span className="text-xs font-medium text-muted">{label}</span>
        {children}
      </label>
      {error ? (
        <p role="alert" className="text-xs text-danger">
          {error}
        </p>
      ) : (
        hint && <p className="text-xs text-faint">{hint}</p>
      )}
    </div>
  );
}

export function Input({ className, ...rest }: ComponentProps<"input">) {
  return <input spellCheck={false} autoComplete="off" className={clsx("control h-8 px-2.5", className)} {...rest} />;
}

export function Textarea({ className, ...rest }: ComponentProps<"textarea">) {
  return (
    <textarea spellCheck={false} rows={3} className={clsx("control resize-none px-2.5 py-1.5", className)} {...rest} />
  );
}

export function PasswordInput({ className, ...rest }: ComponentProps<"input">) {
  const [shown, setShown] = useState(false);
  return (
    <span className={clsx("relative block", className)}>
      <Input {...rest} type={shown ? "text" : "password"} className="pr-8" />
      <IconButton
        icon={shown ? EyeOff : Eye}
        label={shown ? "隐藏" : "显示"}
        size="sm"
        className="absolute top-1 right-1"
        onClick={() => setShown(!shown)}
      />
    </span>
  );
}

interface SearchInputProps extends Omit<ComponentProps<"input">, "onChange" | "onSubmit"> {
  value: string;
  onChange: (value: string) => void;
  /** Called for Enter, but not for the Enter that ends an input method's composition. */
  onSubmit?: () => void;
}

/** A filter or search box, as high as a toolbar's buttons. Escape empties it. */
export function SearchInput({ value, onChange, onSubmit, onKeyDown, className, ...rest }: SearchInputProps) {
  return (
    <div className={clsx("control flex h-7 items-center gap-1.5 pr-0.5 pl-2", className)}>
      <Search className="size-3.5 text-faint" />
      <input
        role="searchbox"
        aria-label={rest.placeholder}
        spellCheck={false}
        className="h-full w-full min-w-0 text-ellipsis outline-none"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (isComposing(event)) return;
          if (event.key === "Enter") onSubmit?.();
          if (event.key === "Escape") onChange("");
          onKeyDown?.(event);
        }}
        {...rest}
      />
      {value && <IconButton icon={X} label="清空" size="sm" onClick={() => onChange("")} />}
    </div>
  );
}
