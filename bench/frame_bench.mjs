// From the start of the process to a usable frame: the rail and the header, drawn with the user's project.
import { fileURLToPath } from "node:url";
import { launch } from "../tests/e2e/support/app.mjs";
import { median, report } from "./support/report.mjs";

const EMPTY_WINDOW = fileURLToPath(new URL("../build/bin/empty_window", import.meta.url));
const RUNS = 9;

/** Runs in the page. */
function frameDrawnAt() {
  const [mark] = performance.getEntriesByName("frame-drawn");
  return mark && performance.timeOrigin + mark.startTime;
}

/** `start` gives the time at which its window was ready. */
async function timeToReady(start) {
  const before = Date.now();
  return (await start()) - before;
}

const app = await launch(null);
try {
  const [ours, theirs] = [[], []];
  for (let run = 0; run < RUNS; run++) {
    await app.quit();
    theirs.push(await timeToReady(() => app.desktop.run(EMPTY_WINDOW)));
    ours.push(await timeToReady(() => app.start({ undisturbedMs: 2000 }).then(() => app.waitUntil(frameDrawnAt))));
  }
  report({
    name: "process start to a usable frame",
    ours: median(ours),
    comparison: "bare WebKit window, empty page",
    theirs: median(theirs),
    target: 1.5,
  });
} finally {
  await app.dispose();
}
