import { useEffect, useState } from "react";
import { errorText } from "./errors";

export type Loaded<Value> = { value?: Value; error?: string; loading: boolean; retry: () => void };

/** Runs `load`, and again whenever it is another function; an answer that comes too late is dropped. Null waits. */
export function useLoad<Value>(load: (() => Promise<Value>) | null): Loaded<Value> {
  const [attempt, setAttempt] = useState(0);
  const [outcome, setOutcome] = useState<{ load: unknown; attempt: number; value?: Value; error?: string }>();
  useEffect(() => {
    let wanted = true;
    load?.().then(
      (value) => wanted && setOutcome({ load, attempt, value }),
      (error: unknown) => wanted && setOutcome({ load, attempt, error: errorText(error) }),
    );
    return () => {
      wanted = false;
    };
  }, [load, attempt]);
  const current = outcome?.load === load && outcome.attempt === attempt ? outcome : undefined;
  const retry = () => setAttempt(attempt + 1);
  return { value: current?.value, error: current?.error, loading: load !== null && !current, retry };
}
