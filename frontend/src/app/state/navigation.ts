// Where the user is: the stage on show, the stages visited so far, and which of the frame's dialogs is open.

import { create } from "zustand";
import { unique } from "@/lib/values";
import { FIRST_STAGE, type StageId } from "../stages";

export type FrameDialog = "palette" | "settings" | "newProject";

/** The writing stage edits LaTeX projects or Word documents. */
export type WritingMode = "latex" | "word";

interface Navigation {
  stage: StageId;
  visited: StageId[];
  /** Stages with work running in the background; the rail marks them. */
  busy: Partial<Record<StageId, boolean>>;
  dialog: FrameDialog | null;
  writingMode: WritingMode;
  /** Writing modes shown so far; each is made on its first showing and then kept. */
  visitedModes: WritingMode[];
}

export const useNavigation = create<Navigation>(() => ({
  stage: FIRST_STAGE,
  visited: [FIRST_STAGE],
  busy: {},
  dialog: null,
  writingMode: "latex",
  visitedModes: [],
}));

export function goToStage(stage: StageId) {
  useNavigation.setState(({ visited }) => ({ stage, visited: unique([...visited, stage]) }));
}

export function goToWriting(mode: WritingMode) {
  useNavigation.setState(({ visitedModes }) => ({ writingMode: mode, visitedModes: unique([...visitedModes, mode]) }));
  goToStage("writer");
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
