// The page's only door to the native core. The window injects the bridge object before any script runs; the other
// files of this folder wrap it in one typed function per command and event, and nothing else touches it.

export type Unlisten = () => void;

/** Starts listening; the promise resolves once no later event can be missed. */
export type NativeEvent<Payload> = (handler: (payload: Payload) => void) => Promise<Unlisten>;

export interface Bridge {
  /** Rejects with the command's error string. A raw-byte reply is an ArrayBuffer. */
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  assetUrl(path: string): string;
  onCloseRequested(handler: () => Promise<boolean>): Unlisten;
  gatewayUrl: string;
}

declare global {
  var __ORVANTA__: Bridge | undefined;
}

/** False when the page is opened in a plain browser, where every command fails. */
export function isDesktop(): boolean {
  return globalThis.__ORVANTA__ !== undefined;
}

function bridge(): Bridge {
  if (!globalThis.__ORVANTA__) throw new Error("此功能仅在桌面应用中可用");
  return globalThis.__ORVANTA__;
}

/** Runs a command. A refusal is thrown as an Error whose message is the core's text, unchanged. */
export async function invoke<Reply = void>(command: string, args?: object): Promise<Reply> {
  try {
    return (await bridge().invoke(command, args)) as Reply;
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
}

/** Runs a command that answers with bytes, whether raw or as an array of numbers. */
export async function invokeForBytes(command: string, args: object): Promise<Uint8Array<ArrayBuffer>> {
  const reply = await invoke<unknown>(command, args);
  if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
  if (!Array.isArray(reply)) throw new Error(`Unsupported binary payload returned by ${command}`);
  const bad = reply.findIndex((value) => !Number.isInteger(value) || value < 0 || value > 255);
  if (bad >= 0) throw new Error(`Invalid byte element at index ${bad} returned by ${command}`);
  return Uint8Array.from(reply);
}

/** Declares an event of the core. In a plain browser it never fires. */
export function nativeEvent<Payload>(name: string): NativeEvent<Payload> {
  return async (handler) => (isDesktop() ? bridge().listen(name, (payload) => handler(payload as Payload)) : () => {});
}

/** The address under which the page may load a local file inside the asset scope. */
export function assetUrl(path: string): string {
  return bridge().assetUrl(path);
}

/** Asks `mayClose` before the window closes; answering false keeps it open. */
export function onCloseRequested(mayClose: () => Promise<boolean>): Unlisten {
  return isDesktop() ? bridge().onCloseRequested(mayClose) : () => {};
}

/** The model gateway that the core is set to use; empty in a plain browser. */
export function gatewayUrl(): string {
  return globalThis.__ORVANTA__?.gatewayUrl ?? "";
}
