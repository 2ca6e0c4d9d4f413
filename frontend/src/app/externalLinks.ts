// Links to the web open in the user's browser, never in the application's window.

import { openExternalUrl } from "@/native/plugins";

function isExternal(address: string): boolean {
  if (!/^https?:\/\//i.test(address)) return false;
  try {
    return new URL(address).origin !== location.origin;
  } catch {
    return false;
  }
}

export function openExternalLinksInBrowser() {
  const openWindow = window.open.bind(window);
  const openOutside = (address: string) =>
    void openExternalUrl(address).catch(() => openWindow(address, "_blank", "noopener,noreferrer"));

  document.addEventListener(
    "click",
    (event) => {
      const address = event.target instanceof Element && event.target.closest("a")?.getAttribute("href");
      if (!address || !isExternal(address)) return;
      event.preventDefault();
      openOutside(address);
    },
    { capture: true },
  );

  window.open = (url, ...rest) => {
    if (!isExternal(String(url))) return openWindow(url, ...rest);
    openOutside(String(url));
    return null;
  };
}
