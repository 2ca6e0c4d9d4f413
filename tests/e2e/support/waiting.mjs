import { setTimeout as sleep } from "node:timers/promises";

/** Generous, because it only matters when a test is about to fail. */
const PATIENCE = 30_000;

/** Repeats `probe` until it gives something truthy without throwing, and gives that. */
export async function eventually(probe, { timeout = PATIENCE, what = String(probe) } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    let reason;
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      reason = error;
    }
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}${reason ? `: ${reason.message}` : ""}`);
    await sleep(40);
  }
}
