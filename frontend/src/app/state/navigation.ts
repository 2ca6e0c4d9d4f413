// Where the user is: the stage on show, the stages visited so far, and which of the frame's dialogs is open.

import { create } from "zustand";
import { unique } from "@/lib/values";
import { FIRST_STAGE, type StageId } from "../stages";

export type FrameDialog = "palette" | "settings" | "newProject";

interface Navigation {
  stage: StageId;
  visited: StageId[];
  /** Stages with work running in the background; the rail marks them. */
  busy: Partial<Record<StageId, boolean>>;
  dialog: FrameDialog | null;
}

export const useNavigation = create<Navigation>(() => ({
  stage: FIRST_STAGE,
  visited: [FIRST_STAGE],
  busy: {},
  dialog: null,
}));

export function goToStage(stage: StageId) {
  useNavigation.setState(({ visited }) => ({ stage, visited: unique([...visited, stage]) }));
}

export function setStageBusy(stage: StageId, isBusy: boolean) {
  useNavigation.setState(({ busy }) => ({ busy: { ...busy, [stage]: isBusy } }));
}

export function openDialog(dialog: FrameDialog) {
  useNavigation.setState({ dialog });
}

export function closeDialog() {
  useNavigation.setState({ dialog: null });
}

export function openSettings() {
  openDialog("settings");
}
