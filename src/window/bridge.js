// The page's end of the channel that shell/page_channel.h describes. The window runs this in the top frame before any
// of the page's scripts, calling it with its settings. frontend/src/native/bridge.ts has the types.
// eslint-disable-next-line no-unused-vars
function installBridge({ key, origin, assetOrigin, gatewayUrl }) {
  if (location.origin !== origin) return;

  const core = window.webkit.messageHandlers.orvanta;
  const listeners = new Set();
  const closeHandlers = new Set();

  /** Byte arrays are spliced into the text, which spares the serialiser one callback for each byte. */
  function serialize(args) {
    const mark = `bytes:${key}`;
    const byteArrays = [];
    const text = JSON.stringify(args, (_, value) => {
      if (typeof value === "string") return value.toWellFormed();
      if (!(value instanceof Uint8Array || value instanceof ArrayBuffer)) return value;
      byteArrays.push(value instanceof ArrayBuffer ? new Uint8Array(value) : value);
      return mark;
    });
    return byteArrays.length ? text.replaceAll(`"${mark}"`, () => `[${byteArrays.shift().join()}]`) : text;
  }

  const send = (command, text) => core.postMessage(`${key}\n${command}\n${text}`);

  const decodeBase64 = Uint8Array.fromBase64 ?? ((text) => Uint8Array.from(atob(text), (byte) => byte.charCodeAt(0)));

  async function fetchBytes(size, ticket) {
    const bytes = new Uint8Array(Number(size));
    for (let filled = 0; filled < bytes.length;) {
      const piece = decodeBase64(await send("channel|fetch", ticket));
      if (piece.length === 0) throw "the reply was cut short";
      bytes.set(piece, filled);
      filled += piece.length;
    }
    return bytes.buffer;
  }

  async function invoke(command, args) {
    const reply = await send(command, serialize(args ?? {}));
    const body = reply.slice(1);
    if (reply[0] === "j") return JSON.parse(body);
    if (reply[0] === "b") return fetchBytes(...body.split(" "));
    throw body;
  }

  async function listen(event, handler) {
    const listener = { event, handler };
    listeners.add(listener);
    const eventId = await invoke("plugin:event|listen", { event });
    return () => {
      if (listeners.delete(listener)) void invoke("plugin:event|unlisten", { eventId });
    };
  }

  function onCloseRequested(handler) {
    closeHandlers.add(handler);
    return () => void closeHandlers.delete(handler);
  }

  function deliver(events) {
    for (const [event, payload] of JSON.parse(events)) {
      for (const listener of [...listeners]) {
        try {
          if (listener.event === event && listeners.has(listener)) listener.handler(payload);
        } catch (error) {
          reportError(error);
        }
      }
    }
  }

  async function mayClose() {
    for (const handler of [...closeHandlers]) {
      if ((await handler()) === false) return false;
    }
    return true;
  }

  const assetUrl = (path) => `${assetOrigin}/${encodeURIComponent(path)}`;

  Object.defineProperties(window, {
    __ORVANTA__: { value: { invoke, listen, assetUrl, onCloseRequested, gatewayUrl } },
    __ORVANTA_PAGE__: { value: { deliver, mayClose } },
  });
}
