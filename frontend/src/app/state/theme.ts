// The theme is a class on the root element. first-paint.js sets it at start; this keeps it up to date afterwards.

import { storedTheme, THEME_KEY, type ThemeChoice } from "@/storage/preferences";

const systemPrefersDark = () => matchMedia("(prefers-color-scheme: dark)");

function apply(choice: ThemeChoice) {
  const dark = choice === "dark" || (choice === "system" && systemPrefersDark().matches);
  const root = document.documentElement;
  root.toggleAttribute("data-switching-theme", true);
  root.classList.toggle("dark", dark);
  root.classList.toggle("light", !dark);
  // Reading the layout makes the new colours take effect while transitions are still off.
  root.getBoundingClientRect();
  root.toggleAttribute("data-switching-theme", false);
}

export function toggleTheme() {
  const choice = document.documentElement.classList.contains("dark") ? "light" : "dark";
  storedTheme.write(choice);
  apply(choice);
}

export function followThemeChanges() {
  const applyStored = () => apply(storedTheme.read());
  systemPrefersDark().addEventListener("change", applyStored);
  window.addEventListener("storage", (event) => event.key === THEME_KEY && applyStored());
}
