// Find and replace. Replacing writes tracked changes, whatever the tracking switch says.

import type { Editor } from "@tiptap/core";
import { Replace, X } from "lucide-react";
import { useState } from "react";
import { Button, IconButton, Input, toast } from "@/ui";
import { findAll, replaceAll } from "./find";
import { useReview } from "./review";

export function FindBar({ editor, onClose }: { editor: Editor; onClose: () => void }) {
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const count = findAll(editor, query).length;
  const replace = () => {
    const replaced = replaceAll(editor, query, replacement, useReview.getState().author);
    toast.success(replaced ? `已替换 ${replaced} 处（以修订标记）` : "没有找到匹配的文字");
  };
  return (
    <div className="flex h-10 shrink-0 items-center gap-2 border-b px-3" role="search" aria-label="查找与替换">
      <Input
        autoFocus
        className="w-56"
        placeholder="查找"
        aria-label="查找"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => event.key === "Escape" && onClose()}
      />
      <Input
        className="w-56"
        placeholder="替换为"
        aria-label="替换为"
        value={replacement}
        onChange={(event) => setReplacement(event.target.value)}
        onKeyDown={(event) => event.key === "Enter" && replace()}
      />
      <Button icon={Replace} disabled={!count} onClick={replace}>
        全部替换
      </Button>
      <span className="text-xs text-muted" aria-live="polite">
        {query ? `${count} 处匹配` : ""}
      </span>
      <span className="flex-1" />
      <IconButton icon={X} label="关闭查找" onClick={onClose} />
    </div>
  );
}
