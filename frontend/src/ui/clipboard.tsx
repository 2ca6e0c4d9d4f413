// Copying text and pasting pictures in a web view that does not always grant the clipboard.

import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { IconButton } from "./Button";
import { toast } from "./UiProvider";

const PICTURE_TYPE = "image/png";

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

/**
 * WebKitGTK leaves a pasted picture out of the paste event, but lets the clipboard be read while the event runs. This
 * reads it and sends the field a second paste event that holds it as a file.
 */
export async function redeliverPastedPicture({ clipboardData, target, isTrusted }: ClipboardEvent) {
  if (!isTrusted || clipboardData?.files.length || clipboardData?.types.includes("text/plain")) return;
  const items = await navigator.clipboard.read().catch(() => []);
  const picture = await items.find(({ types }) => types.includes(PICTURE_TYPE))?.getType(PICTURE_TYPE);
  if (!picture) return;
  const pasted = new DataTransfer();
  pasted.items.add(new File([picture], `pasted-${Date.now()}.png`, { type: PICTURE_TYPE }));
  target?.dispatchEvent(new ClipboardEvent("paste", { clipboardData: pasted, bubbles: true, cancelable: true }));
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
