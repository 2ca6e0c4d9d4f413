// A bridge with scripted answers, for unit tests of what the page does when the core is slow, early or refuses.

type Args = Record<string, never>;

export function installScriptedBridge(commands: Record<string, (args: Args) => unknown>) {
  const listeners = new Set<{ event: string; handler: (payload: unknown) => void }>();
  const calls: string[] = [];
  globalThis.__ORVANTA__ = {
    gatewayUrl: "https://gateway.invalid/zelmar/v1",
    assetUrl: (path) => path,
    onCloseRequested: () => () => {},
    async invoke(command, args) {
      calls.push(command);
      const answer = commands[command];
      return answer ? answer(args as Args) : Promise.reject(`Command ${command} not found`);
    },
    async listen(event, handler) {
      const listener = { event, handler };
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return {
    calls,
    listeners,
    emit(event: string, payload: unknown) {
      for (const listener of listeners) if (listener.event === event) listener.handler(payload);
    },
  };
}
