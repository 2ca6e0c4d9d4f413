// The two model tiers that a conversation with the agent or the assistant can ask for, as every stage offers them.

import type { ModelTier } from "@/native/chat";

export const MODEL_TIERS: { value: ModelTier; label: string }[] = [
  { value: "pro", label: "深度" },
  { value: "fast", label: "快速" },
];
