// As much of the WebDriver protocol as the tests need, against WebKitWebDriver.
import { freePort, start, stop } from "./processes.mjs";
import { eventually } from "./waiting.mjs";

const SCRIPT_TIMEOUT = 240_000;

const KEY_CODES = {
  Backspace: 0xe003,
  Tab: 0xe004,
  Enter: 0xe006,
  Shift: 0xe008,
  Ctrl: 0xe009,
  Alt: 0xe00a,
  Escape: 0xe00c,
  Space: 0xe00d,
  PageUp: 0xe00e,
  PageDown: 0xe00f,
  End: 0xe010,
  Home: 0xe011,
  ArrowLeft: 0xe012,
  ArrowUp: 0xe013,
  ArrowRight: 0xe014,
  ArrowDown: 0xe015,
  Delete: 0xe017,
  ...Object.fromEntries(Array.from({ length: 12 }, (_, index) => [`F${index + 1}`, 0xe031 + index])),
};

function keyValue(name) {
  if (name in KEY_CODES) return String.fromCharCode(KEY_CODES[name]);
  if (name.length !== 1) throw new Error(`no key is called ${name}`);
  return name.toLowerCase();
}

export class WebDriver {
  #server;
  #address;

  /** Takes control of the application whose inspector server is at `target`. */
  async attach(target, env) {
    const port = await freePort();
    this.#server = start("WebKitWebDriver", [`--port=${port}`, `--target=${target}`], env);
    this.#address = `http://127.0.0.1:${port}`;
    await eventually(() => this.send("GET", "/status"), { what: "the WebDriver server" });
    const alwaysMatch = { timeouts: { script: SCRIPT_TIMEOUT }, pageLoadStrategy: "none" };
    const { sessionId } = await this.send("POST", "/session", { capabilities: { alwaysMatch } });
    this.#address += `/session/${sessionId}`;
  }

  async detach() {
    if (this.#server) await stop(this.#server, "SIGKILL");
  }

  async send(method, path, body) {
    const response = await fetch(this.#address + path, { method, body: body && JSON.stringify(body) });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`${value.error}: ${value.message}`);
    return value;
  }

  /** Arguments and result travel as JSON text, which keeps them apart from the protocol's own object forms. */
  async evaluate(source, args) {
    const script = `const [args, done] = arguments;
      (async () => JSON.stringify({ value: await (${source})(...JSON.parse(args)) }))()
        .then(done, (error) => done(JSON.stringify({ error: String(error?.message ?? error) })));`;
    const outcome = JSON.parse(await this.send("POST", "/execute/async", { script, args: [JSON.stringify(args)] }));
    if ("error" in outcome) throw new Error(outcome.error);
    return outcome.value;
  }

  /** Presses the keys of a chord such as "Ctrl+Shift+P" in order, and releases them in reverse. */
  chord(chord) {
    const keys = chord.split(/\+(?=.)/).map(keyValue);
    const actions = [
      ...keys.map((value) => ({ type: "keyDown", value })),
      ...keys.toReversed().map((value) => ({ type: "keyUp", value })),
    ];
    return this.send("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }
}
