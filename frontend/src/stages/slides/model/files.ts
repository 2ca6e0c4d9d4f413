// The files of a deck, folder by folder, as its file browser shows them. Only the slide, notes and preview folders
// may be cleared from here; the engine refuses the rest, and so the browser offers no delete there.

/** In the order the browser lists them: what the agent writes, what it uses, and what the engine makes. */
export const DECK_FOLDERS = [
  "svg_output",
  "authoring-svg-flat",
  "slides",
  "svg_final",
  "notes",
  "assets",
  "images",
  "sources",
  "templates",
  "preview",
  "output",
  "exports",
] as const;

const REMOVABLE = ["svg_output/", "authoring-svg-flat/", "slides/", "svg_final/", "notes/", "preview/"];

export interface DeckFolder {
  folder: (typeof DECK_FOLDERS)[number];
  /** Relative to the deck folder. */
  files: string[];
}

export const isRemovable = (path: string) => REMOVABLE.some((prefix) => path.startsWith(prefix));
