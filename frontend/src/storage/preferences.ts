// What the frame and the library remember between starts.

import { isStringArray } from "@/lib/values";
import { mapOf, oneOf, storedJson, storedText, text } from "./stored";

export const THEME_KEY = "theme";
export const storedTheme = storedText(THEME_KEY, oneOf("light", "dark", "system"));
export type ThemeChoice = ReturnType<typeof storedTheme.read>;

export const storedActiveProjectId = storedText("orvanta-active-project-id", text);

/** By project id, the papers chosen as material for the paper workshop. */
export const storedTaskPapers = storedJson("orvanta-project-task-papers", mapOf(isStringArray));

export const storedLibraryDensity = storedText("orvanta-library-density-v1", oneOf("compact", "comfortable"));
export type LibraryDensity = ReturnType<typeof storedLibraryDensity.read>;

/** The image model that the slide stage asks the agent to draw with; empty leaves it to the media settings. */
export const storedPptImageModel = storedText("orvanta-ppt-image-model", text);
