// Signing in to GitHub. The sign-in itself happens in a terminal window, so its end has to be watched for.

import { sleep } from "@/lib/abort";
import { ghAuthLogin, ghCheck, type GhStatus } from "@/native/git";

const POLL_MS = 1500;
const LIMIT_MS = 120_000;
const NOT_INSTALLED: GhStatus = { installed: false, authenticated: false, username: "" };

export const checkGitHub = () => ghCheck().catch(() => NOT_INSTALLED);

export async function signInToGitHub(signal: AbortSignal): Promise<GhStatus> {
  await ghAuthLogin();
  const deadline = Date.now() + LIMIT_MS;
  while (Date.now() < deadline) {
    await sleep(POLL_MS, signal);
    const status = await checkGitHub();
    if (status.authenticated) return status;
  }
  throw new Error("GitHub authentication timed out. Please finish login in the terminal and try again.");
}
