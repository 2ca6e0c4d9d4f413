// The review stage's agents, wired to the core.

import { completeChat, streamChat } from "@/native/chat";
import { searchChunks } from "@/native/library";
import { searchPapers } from "@/native/literature";
import type { ReviewServices } from "./agents/calls";

export const SERVICES: ReviewServices = { completeChat, streamChat, searchChunks, searchPapers };
