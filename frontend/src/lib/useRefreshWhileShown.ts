// Reading a folder again whenever its view is shown and whenever the window gets the focus back, because other stages
// and other programs change the folder too.

import { useEffect } from "react";

interface Refreshing {
  refresh: () => Promise<unknown>;
  refreshSoon: () => void;
}

export function useRefreshWhileShown(view: Refreshing, shown: boolean) {
  useEffect(() => {
    if (!shown) return;
    void view.refresh();
    window.addEventListener("focus", view.refreshSoon);
    return () => window.removeEventListener("focus", view.refreshSoon);
  }, [view, shown]);
}
