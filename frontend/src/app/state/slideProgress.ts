// The slide engine's progress, as the slide stage hears it. The render runtime listens to the core for the whole page
// and passes each report on here, so a deck's progress reaches its stage whether or not the stage was open when the
// job started.

import type { EngineEvent, EngineJob } from "@/native/slides";

export type SlideProgress = {
  callId: string;
  workspaceDir: string;
  deckDir: string;
  kind: EngineJob;
} & (
  | { type: "completed"; summary: string; outputPath?: string }
  | { type: "error"; message: string }
  | { type: "status"; message: string }
);

type Listener = (progress: SlideProgress) => void;

const listeners = new Set<Listener>();

const jobOf = (kind: string): EngineJob =>
  kind === "ppt_export_pptx" || kind === "ppt_import_template" ? kind : "ppt_render_slides";

/** "blocked", like any report that is neither done nor failed, is only a status line. */
export function slideProgressOf(event: EngineEvent, now = Date.now()): SlideProgress {
  const common = {
    callId: `native-${now}`,
    workspaceDir: event.workspaceDir,
    deckDir: event.deckDir || ".",
    kind: jobOf(event.kind),
  };
  const message = event.message ?? "";
  if (event.eventType === "completed") {
    const outputPath = event.outputPath ? { outputPath: event.outputPath } : {};
    return { ...common, type: "completed", summary: event.summary || message, ...outputPath };
  }
  return { ...common, type: event.eventType === "error" ? "error" : "status", message };
}

export function publishSlideProgress(event: EngineEvent) {
  const progress = slideProgressOf(event);
  for (const listener of listeners) listener(progress);
}

export function onSlideProgress(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
