// Moving through the presenter of a 30-slide deck to slides already drawn: the slowest move from the key to the
// frame that shows the next slide, against one frame at 60 Hz.
import { eventually, text } from "../tests/e2e/support/app.mjs";
import { notes, openSlides, PRESENTER, presenterMoves, slide, THUMBNAILS } from "../tests/e2e/support/slides.mjs";
import { report } from "./support/report.mjs";

const SLIDES = 30;

const { app, path, dispose } = await openSlides(null);
try {
  const titles = Array.from({ length: SLIDES }, (_, index) => `实验结果与分析（${index + 1}）`);
  titles.forEach((title, index) =>
    app.putFile(path(`svg_output/slide_${String(index + 1).padStart(2, "0")}.svg`), slide(title, index + 1)),
  );
  app.putFile(path("notes/total.md"), notes(titles));
  await app.press("Ctrl+1", "Ctrl+6");
  await eventually(async () => (await app.count(THUMBNAILS)) === SLIDES, { timeout: 30_000 });
  await app.click(text("放映"));
  await app.waitFor(text(`1 / ${SLIDES}`, PRESENTER));
  // The first pass draws every slide; the second moves only to slides already drawn.
  await app.evaluate(presenterMoves);
  await app.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Home", bubbles: true })));
  await app.waitFor(text(`1 / ${SLIDES}`, PRESENTER));
  const moves = await app.evaluate(presenterMoves);
  if (!moves.every(({ moved }) => moved)) throw new Error(`a move did not show its slide: ${JSON.stringify(moves)}`);
  report({
    name: `slowest presenter move, ${SLIDES} slides`,
    ours: Math.max(...moves.map(({ ms }) => ms)),
    comparison: "one frame at 60 Hz",
    theirs: 1000 / 60,
    target: 1,
  });
} finally {
  await dispose();
}
