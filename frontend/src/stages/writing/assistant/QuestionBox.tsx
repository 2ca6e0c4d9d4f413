// Where the user writes to the assistant, with the editor's selection and pictures attached.

import { ImagePlus, TextQuote } from "lucide-react";
import { useRef, useState } from "react";
import { useStore } from "zustand";
import { MODEL_TIERS } from "@/agent/modelTiers";
import { dataUrlOf } from "@/lib/dataUrl";
import { Attachment, Composer, IconButton, reportError, SegmentedControl } from "@/ui";
import { useWorkspace } from "../session/workspace";
import type { Assistant } from "./assistant";

const MAX_IMAGES = 4;

export function QuestionBox({ assistant, disabled }: { assistant: Assistant; disabled: boolean }) {
  const { view } = useWorkspace();
  const selection = useStore(view, (state) => state.selection);
  const { draft, running, modelTier } = useStore(assistant.store);
  const [images, setImages] = useState<string[]>([]);
  const picker = useRef<HTMLInputElement>(null);
  const dropSelection = () => view.setState({ selection: "" });

  function attach(files: FileList | null) {
    const pictures = [...(files ?? [])].filter((file) => file.type.startsWith("image/"));
    return Promise.all(pictures.map(dataUrlOf)).then(
      (urls) => setImages((old) => [...old, ...urls].slice(0, MAX_IMAGES)),
      (error) => reportError("读取图片失败", error),
    );
  }

  function send() {
    void assistant.ask({ content: draft.trim(), images, quote: selection || undefined });
    assistant.store.setState({ draft: "" });
    setImages([]);
    dropSelection();
  }

  return (
    <Composer
      label="向助手提问"
      placeholder="润色、改写、补引用、排错…"
      value={draft}
      disabled={disabled}
      busy={running}
      onChange={(text) => assistant.store.setState({ draft: text })}
      onSubmit={send}
      onStop={() => assistant.stop()}
      onPaste={({ clipboardData }) => attach(clipboardData.files)}
      header={
        <>
          {selection && (
            <Attachment label="不附带选中内容" onRemove={dropSelection}>
              <TextQuote className="size-3.5" />
              已选中 {selection.trimEnd().split("\n").length} 行
            </Attachment>
          )}
          {images.map((url, index) => (
            <Attachment key={index} label="移除图片" onRemove={() => setImages(images.toSpliced(index, 1))}>
              <img src={url} alt="附图" className="size-5 rounded-xs object-cover" />
            </Attachment>
          ))}
        </>
      }
      tools={
        <>
          <SegmentedControl
            label="模型"
            options={MODEL_TIERS}
            value={modelTier}
            onChange={(tier) => assistant.store.setState({ modelTier: tier })}
          />
          <IconButton icon={ImagePlus} label="附加图片" tooltipSide="top" onClick={() => picker.current?.click()} />
          <input
            ref={picker}
            type="file"
            accept="image/*"
            multiple
            hidden
            onChange={({ target }) => attach(target.files).then(() => (target.value = ""))}
          />
        </>
      }
    />
  );
}
