// How a test names an element: a CSS selector, or `text(...)`. Only elements that are shown count.

/**
 * The element that shows this text, or has it as its label, placeholder or title. A whole match beats a partial one,
 * what is behind a modal dialog comes last, and controls beat plain text. `within` is a CSS selector.
 */
export const text = (words, within = "body") => ({ words, within });

export const describeTarget = (target) => (typeof target === "string" ? target : `the text "${target.words}"`);

/** Runs in the page. Gives the shown elements that match, best first. */
export function locate(target) {
  const isShown = (element) => element.getClientRects().length && element.checkVisibility({ visibilityProperty: true });
  if (typeof target === "string") return [...document.querySelectorAll(target)].filter(isShown);

  const tidy = (words) => (words ?? "").replace(/\s+/g, " ").trim();
  const wanted = tidy(target.words);
  const shows = (element) => tidy(element.textContent).includes(wanted);
  const rank = (element) => {
    const names = ["aria-label", "placeholder", "title"].map((name) => tidy(element.getAttribute(name)));
    if (shows(element) && ![...element.children].some(shows)) names.push(tidy(element.textContent));
    if (!names.some((name) => name.includes(wanted)) || !isShown(element)) return Infinity;
    const isBehindDialog = element.closest("[inert], [data-aria-hidden]");
    const isControl = element.closest("button, a, input, textarea, label, [role=menuitem], [role=option], [role=tab]");
    return (isBehindDialog ? 4 : 0) + (names.includes(wanted) ? 0 : 2) + (isControl ? 0 : 1);
  };
  const scopes = [...document.querySelectorAll(target.within)];
  return [...new Set(scopes.flatMap((scope) => [scope, ...scope.querySelectorAll("*")]))]
    .map((element) => ({ element, rank: rank(element) }))
    .filter(({ rank }) => rank < Infinity)
    .sort((a, b) => a.rank - b.rank)
    .map(({ element }) => element);
}

/** Runs in the page. Gives the point at which the mouse reaches the element, or throws why it cannot yet. */
export async function pointOf([element], mustBeEnabled) {
  if (!element) throw new Error("it is not shown");
  if (mustBeEnabled && element.closest(":disabled, [aria-disabled=true]")) throw new Error("it is disabled");
  const centre = () => {
    const { left, top, right, bottom } = element.getClientRects()[0];
    const middle = (from, to, limit) => Math.floor((Math.max(from, 0) + Math.min(to, limit)) / 2);
    return { x: middle(left, right, innerWidth), y: middle(top, bottom, innerHeight) };
  };
  const coveringElement = ({ x, y }) => {
    const hit = document.elementFromPoint(x, y) ?? document.documentElement;
    const control = hit.closest("button, a, label, [role]");
    const isOwnControl = control?.contains(element) && !control.matches("[role=dialog]");
    return element.contains(hit) || hit === element.parentElement || isOwnControl ? null : hit;
  };
  if (coveringElement(centre())) element.scrollIntoView({ block: "center", inline: "nearest", behavior: "instant" });
  const point = centre();
  await new Promise(requestAnimationFrame);
  if (!element.isConnected || JSON.stringify(point) !== JSON.stringify(centre())) throw new Error("it is moving");
  const cover = coveringElement(point);
  if (cover) throw new Error(`it is covered by ${cover.outerHTML.slice(0, 160)}`);
  return point;
}
