// One agent run of a tab at a time: whether it is busy, what it is doing, and its stop. A stop is reported as a
// stop, never as a failure.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "@/lib/errors";
import { isStopped, STOPPED } from "@/lib/modelCalls";
import { toast } from "@/ui";
import type { ReviewRun } from "./agents/calls";
import { SERVICES } from "./services";

export function useAgentRun() {
  const controller = useRef<AbortController | null>(null);
  const [busy, setBusy] = useState(false);
  const [phase, setPhase] = useState("");
  useEffect(() => () => controller.current?.abort(), []);

  const start = useCallback(async (failure: string, work: (run: ReviewRun) => Promise<void>) => {
    if (controller.current) return;
    const abort = new AbortController();
    controller.current = abort;
    setBusy(true);
    setPhase("");
    try {
      await work({ services: SERVICES, signal: abort.signal });
    } catch (error) {
      if (isStopped(error) || abort.signal.aborted) toast.info(STOPPED);
      else toast.error(`${failure}: ${errorText(error)}`);
    } finally {
      controller.current = null;
      setBusy(false);
      setPhase("");
    }
  }, []);

  const stop = useCallback(() => controller.current?.abort(), []);
  return { busy, phase, setPhase, start, stop };
}
