import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { IconButton } from "./Button";
import { toast } from "./UiProvider";

/** The editing command still works where WebKit refuses the clipboard interface for want of a recent click. */
function copyByCommand(text: string): boolean {
  const supply = (event: ClipboardEvent) => {
    event.clipboardData?.setData("text/plain", text);
    event.preventDefault();
  };
  document.addEventListener("copy", supply);
  const copied = document.execCommand("copy");
  document.removeEventListener("copy", supply);
  return copied;
}

/** Copies to the clipboard and shows `notice` when given. A failure is always shown. */
export async function copyText(text: string, notice?: string): Promise<boolean> {
  const copied = await navigator.clipboard.writeText(text).then(
    () => true,
    () => copyByCommand(text),
  );
  if (!copied) toast.error("复制失败：无法写入剪贴板");
  else if (notice) toast.success(notice);
  return copied;
}

export function CopyButton({ text, label = "复制", className }: { text: string; label?: string; className?: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <IconButton
      icon={copied ? Check : Copy}
      label={copied ? "已复制" : label}
      size="sm"
      className={className}
      onClick={async () => setCopied(await copyText(text))}
    />
  );
}
