// The stage's remembered settings as live stores: a change is on screen and in storage at once.

import { create } from "zustand";
import type { Stored } from "@/storage/stored";
import {
  storedAiSidebarWidth,
  storedEditorSettings,
  storedEditorSplitRatio,
  storedFileSidebarWidth,
  storedLatexSettings,
  storedRecentProjects,
  storedSidebarOpen,
} from "@/storage/writer";

function remembered<Value>(stored: Stored<Value>) {
  const useValue = create(() => ({ value: stored.read() }));
  return {
    useValue: () => useValue().value,
    get: () => useValue.getState().value,
    set(value: Value) {
      useValue.setState({ value });
      stored.write(value);
    },
  };
}

export const editorSettings = remembered(storedEditorSettings);
export const latexSettings = remembered(storedLatexSettings);
export const recentProjects = remembered(storedRecentProjects);
export const sidebarOpen = remembered(storedSidebarOpen);
export const fileSidebarWidth = remembered(storedFileSidebarWidth);
export const aiSidebarWidth = remembered(storedAiSidebarWidth);
export const splitRatio = remembered(storedEditorSplitRatio);

export function compilesFromRoot(project: string, settings = latexSettings.get()): boolean {
  return settings.projectsUsingRoot[project] ?? settings.compileFromProjectRoot;
}

export function setCompilesFromRoot(project: string, fromRoot: boolean) {
  const settings = latexSettings.get();
  latexSettings.set({ ...settings, projectsUsingRoot: { ...settings.projectsUsingRoot, [project]: fromRoot } });
}

export function setAutoCompile(autoCompile: boolean) {
  latexSettings.set({ ...latexSettings.get(), autoCompile });
}

export function rememberMainFile(project: string, mainFile: string) {
  const settings = latexSettings.get();
  const mainFilesByProject = { ...settings.mainFilesByProject, [project]: mainFile };
  latexSettings.set({ ...settings, mainFile, mainFilesByProject });
}
