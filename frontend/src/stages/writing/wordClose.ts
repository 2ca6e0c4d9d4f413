// Asking before the window closes on a Word document with unsaved changes. It lives outside the Word mode's code so
// that the question is asked without loading that code when the mode was never shown.

import { useNavigation } from "@/app/state/navigation";

export async function mayCloseWord(): Promise<boolean> {
  if (!useNavigation.getState().visitedModes.includes("word")) return true;
  const { mayDropChanges } = await import("./word/session");
  return mayDropChanges();
}
