// Showing a failure to the user.

import { errorText } from "@/lib/errors";
import { toast } from "./UiProvider";

/** A notice with the action before the cause: `reportError("保存失败", error)` reads "保存失败: …". */
export function reportError(action: string, error: unknown) {
  toast.error(`${action}: ${errorText(error)}`);
}

/** Runs `work`, reports its failure as that of `action`, and gives whether it succeeded. */
export async function attempt(action: string, work: () => Promise<unknown>): Promise<boolean> {
  try {
    await work();
    return true;
  } catch (error) {
    reportError(action, error);
    return false;
  }
}
