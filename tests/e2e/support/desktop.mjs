// A desktop of a test's own: an X server, a session bus with an unlocked keyring, and an empty home folder. It has no
// window manager; what one would do (focus, resize, close) is done from here.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { start, stop } from "./processes.mjs";
import { eventually } from "./waiting.mjs";

export const SCREEN = { width: 1600, height: 1000 };

/** No service folders: the bus must not start a second, locked keyring by itself. */
const busConfig = (address) => `<busconfig><type>session</type><listen>${address}</listen>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>`;

export class Desktop {
  #folder = realpathSync(mkdtempSync(join(tmpdir(), "orvanta-e2e-")));
  #services = [];
  home = join(this.#folder, "home");
  env = {
    PATH: process.env.PATH,
    HOME: this.home,
    LANG: "C.UTF-8",
    XDG_RUNTIME_DIR: this.#folder,
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${this.#folder}/bus`,
    NO_AT_BRIDGE: "1",
    GSETTINGS_BACKEND: "memory",
    // There is no graphics card, and emulating one costs far more than painting directly.
    WEBKIT_DISABLE_COMPOSITING_MODE: "1",
  };

  async start() {
    mkdirSync(this.home);
    await Promise.all([this.#startDisplay(), this.#startKeyring()]);
  }

  async stop() {
    await Promise.all(this.#services.map((service) => stop(service)));
    rmSync(this.#folder, { recursive: true, force: true, maxRetries: 5 });
  }

  /** Runs a program on this desktop and gives its output. */
  async run(program, ...args) {
    return (await promisify(execFile)(program, args.map(String), { env: this.env })).stdout.trim();
  }

  /** The ids of the visible top-level windows of a process. */
  async windowsOf(pid) {
    const found = await this.run("xdotool", "search", "--onlyvisible", "--pid", pid).catch(() => "");
    return found.split("\n").filter(Boolean).map(Number);
  }

  /** Offers a file's content on the clipboard, as another program would. */
  async copy(path, type) {
    this.#service("xclip", "-quiet", "-selection", "clipboard", "-target", type, path);
    const offered = () => this.run("xclip", "-out", "-selection", "clipboard", "-target", "TARGETS");
    await eventually(async () => (await offered()).includes(type), { what: "the clipboard" });
  }

  /** Sends WM_DELETE_WINDOW, as the close button does. xdotool cannot, so this speaks the X protocol itself. */
  async requestClose(window) {
    const atom = async (name) => parseInt(await this.run("xlsatoms", "-name", name));
    const [protocols, deleteWindow] = [await atom("WM_PROTOCOLS"), await atom("WM_DELETE_WINDOW")];
    const words = (...values) => Buffer.from(Uint32Array.from(values).buffer);
    const greeting = words("l".charCodeAt(0) | (11 << 16), 0, 0);
    const clientMessage = words(33 | (32 << 8), window, protocols, deleteWindow, 0, 0, 0, 0);
    const sendEvent = Buffer.concat([words(25 | (11 << 16), window, 0), clientMessage]);
    const getInputFocus = words(43 | (1 << 16));

    const server = connect(`/tmp/.X11-unix/X${this.env.DISPLAY.slice(1)}`);
    server.write(Buffer.concat([greeting, sendEvent, getInputFocus]));
    // The server drops the requests of a client that has left, so wait for the reply to the last: 32 bytes that follow
    // its welcome, which states its own length and may come in pieces.
    let received = Buffer.alloc(0);
    for await (const piece of server) {
      received = Buffer.concat([received, piece]);
      if (received.length >= 8 && received.length >= 8 + 4 * received.readUInt16LE(6) + 32) break;
    }
  }

  #service(program, ...args) {
    const service = start(program, args, this.env);
    this.#services.push(service);
    return service;
  }

  async #startDisplay() {
    const screen = `${SCREEN.width}x${SCREEN.height}x24`;
    const server = this.#service("Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset");
    const [, number] = await eventually(() => /^(\d+)\n/m.exec(server.output), { what: "the X server" });
    this.env.DISPLAY = `:${number}`;
    // Outside the window, so that nothing is hovered until a test does it.
    await this.run("xdotool", "mousemove", SCREEN.width - 1, SCREEN.height - 1);
  }

  async #startKeyring() {
    const config = join(this.#folder, "bus.conf");
    writeFileSync(config, busConfig(this.env.DBUS_SESSION_BUS_ADDRESS));
    this.#service("dbus-daemon", "--nofork", "--config-file", config);
    await eventually(() => existsSync(join(this.#folder, "bus")), { what: "the session bus" });
    this.#service("gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets").stdin.end("test");
    const isLocked = [
      "--print-reply",
      "--dest=org.freedesktop.secrets",
      "/org/freedesktop/secrets/aliases/default",
      "org.freedesktop.DBus.Properties.Get",
      "string:org.freedesktop.Secret.Collection",
      "string:Locked",
    ];
    await eventually(() => this.run("dbus-send", ...isLocked), { what: "the keyring" });
  }
}
