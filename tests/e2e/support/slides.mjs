// The slide stage as its tests, the tour and the benchmarks use it: slides to put in a deck, the stage opened with the
// agent behind a scripted gateway, the toolbar's export, and the presenter's moves timed in the page.
import { text } from "./app.mjs";
import { launchResearch, SLOW } from "./research.mjs";
import { workspacePaths } from "./workshop.mjs";

const TOAST = "[data-sonner-toast]";
export const THUMBNAILS = "[data-stage]:not([inert]) [aria-label=幻灯片缩略图] button";
export const PRESENTER = "[aria-label=幻灯片放映]";

export function slide(title, number) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720" viewBox="0 0 1280 720">
  <rect width="1280" height="720" fill="${number % 2 ? "#16324F" : "#F5F7FA"}"/>
  <rect x="80" y="300" width="${200 + number * 30}" height="24" rx="12" fill="#2F6FB2"/>
  <text x="80" y="200" font-family="Noto Sans SC" font-size="56" font-weight="700" fill="${number % 2 ? "#FFFFFF" : "#16324F"}">${title}</text>
  <text x="80" y="640" font-family="Space Grotesk" font-size="24" fill="#64748B">Velmora Zelmar · ${number}</text>
</svg>`;
}

export const notes = (titles) =>
  titles.map((title, index) => `## ${index + 1} ${title}\n讲稿第 ${index + 1} 页`).join("\n\n");

export async function openSlides(t, options) {
  const research = await launchResearch(t, options);
  const { app } = research;
  const path = await workspacePaths(app);
  await app.press("Ctrl+6");
  await app.waitFor(text("默认研究项目 · 学术 PPT"), SLOW);
  return { ...research, path };
}

/** In the page: moves through the presenter, and gives for each move whether the next frame showed the new slide. */
export const presenterMoves = () =>
  new Promise((done) => {
    const counter = () => document.querySelector("[aria-label=幻灯片放映] [aria-label=页码]").textContent.trim();
    const moves = [];
    const step = () => {
      const before = counter();
      const start = performance.now();
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
      requestAnimationFrame(() => {
        moves.push({ ms: performance.now() - start, moved: counter() !== before });
        if (moves.length < 29) setTimeout(step, 30);
        else done(moves);
      });
    };
    step();
  });

/** Exports through the toolbar's menu and gives the path that the notice names. */
export async function exportAs(app, item, ending) {
  await app.click(text("导出", "[data-stage]:not([inert]) section[aria-label=幻灯片]"));
  await app.click(text(item, "[role=menu]"));
  const notice = await app.waitFor(text("已导出", TOAST), SLOW);
  await app.waitForGone(text("已导出", TOAST));
  return new RegExp(`([^\\s，（]+\\${ending})`).exec(notice)[1];
}
