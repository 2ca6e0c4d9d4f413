// The slide stage as its tests and the tour use it.
import { text } from "./app.mjs";
import { SLOW } from "./research.mjs";

const TOAST = "[data-sonner-toast]";

/** Exports through the toolbar's menu and gives the path that the notice names. */
export async function exportAs(app, item, ending) {
  await app.click(text("导出", "[data-stage]:not([inert]) section[aria-label=幻灯片]"));
  await app.click(text(item, "[role=menu]"));
  const notice = await app.waitFor(text("已导出", TOAST), SLOW);
  await app.waitForGone(text("已导出", TOAST));
  return new RegExp(`([^\\s，（]+\\${ending})`).exec(notice)[1];
}
