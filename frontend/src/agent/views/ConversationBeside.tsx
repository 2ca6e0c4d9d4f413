// A stage's conversation with its agent on the left and the work it does on the right, with a divider the user drags;
// the tier picker that every conversation box offers lives here too.

import { useState, type ReactNode } from "react";
import { ConversationContext } from "@/agent/hooks";
import type { Conversation } from "@/agent/conversation";
import { MODEL_TIERS } from "@/agent/modelTiers";
import type { ModelTier } from "@/native/chat";
import { Select, SplitPane } from "@/ui";

interface ConversationBesideProps {
  conversation: Conversation;
  /** The conversation's share of the width at first, and the least share it can be dragged to. */
  ratio: number;
  min: number;
  talk: ReactNode;
  work: ReactNode;
  children?: ReactNode;
}

export function ConversationBeside({
  conversation,
  ratio: initial,
  min,
  talk,
  work,
  children,
}: ConversationBesideProps) {
  const [ratio, setRatio] = useState(initial);
  return (
    <ConversationContext value={conversation}>
      <SplitPane label="对话区宽度" ratio={ratio} onResize={setRatio} min={min} max={0.6} first={talk} second={work} />
      {children}
    </ConversationContext>
  );
}

export function ModelTierSelect({ value, onChange }: { value: ModelTier; onChange: (tier: ModelTier) => void }) {
  return (
    <Select
      label="模型"
      variant="ghost"
      className="text-xs text-muted"
      options={MODEL_TIERS}
      value={value}
      onChange={onChange}
    />
  );
}
