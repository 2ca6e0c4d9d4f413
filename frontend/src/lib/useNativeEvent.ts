// Listening to an event of the core for as long as a component lives.

import { useEffect, useEffectEvent } from "react";
import type { NativeEvent } from "@/native/bridge";

export function useNativeEvent<Payload>(event: NativeEvent<Payload>, handler: (payload: Payload) => void) {
  const handle = useEffectEvent(handler);
  useEffect(() => {
    const listening = event((payload) => handle(payload));
    return () => void listening.then((unlisten) => unlisten());
  }, [event]);
}
