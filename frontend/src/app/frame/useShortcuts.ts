// The frame's keys: Ctrl+K for the palette, Ctrl and a digit for a stage.

import { useEffect } from "react";
import { isComposing } from "@/ui";
import { STAGES } from "../stages";
import { closeDialog, goToStage, openDialog, useNavigation } from "../state/navigation";

/** What the key does right now; undefined when it is not the frame's to take. */
function actionFor(key: string): (() => void) | undefined {
  const { dialog } = useNavigation.getState();
  if (key === "k" && dialog === "palette") return closeDialog;
  if (dialog || document.querySelector('[role="dialog"][aria-modal="true"]')) return undefined;

  // In the code editor Ctrl+K starts the editor's own key chords.
  if (key === "k") return document.activeElement?.closest(".monaco-editor") ? undefined : () => openDialog("palette");
  const stage = STAGES.find(({ digit }) => digit === key);
  return stage && (() => goToStage(stage.id));
}

function handleKey(event: KeyboardEvent) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || isComposing(event)) return;
  const action = actionFor(event.key.toLowerCase());
  if (!action) return;
  event.preventDefault();
  action();
}

export function useShortcuts() {
  useEffect(() => {
    window.addEventListener("keydown", handleKey, { capture: true });
    return () => window.removeEventListener("keydown", handleKey, { capture: true });
  }, []);
}
