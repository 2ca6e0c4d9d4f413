// The figure program's Python files, carried in the page's bundle from resources/plots.

const sources = import.meta.glob<string>("../../../resources/plots/orvanta_plots/*.py", {
  query: "?raw",
  import: "default",
  eager: true,
});

/** By file name. */
export const FIGURE_PROGRAM_FILES: Record<string, string> = Object.fromEntries(
  Object.entries(sources).map(([path, source]) => [path.slice(path.lastIndexOf("/") + 1), source]),
);
