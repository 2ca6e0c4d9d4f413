// The real application in its real window, on a desktop and profile of the test's own.
//
//   test("a new project is remembered", async (t) => {
//     const app = await launch(t);
//     await app.click(text("新建项目"));
//     await app.fill("[role=dialog] input", "图神经网络");
//     await app.press("Enter");
//     await app.restart();
//     await app.waitFor(text("图神经网络"));
//   });
//
// Whatever takes a target (see targets.mjs) first waits until it is there. ORVANTA_BINARY names another build.
import { randomUUID } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { Desktop } from "./desktop.mjs";
import { freePort, processesWith, start, stop } from "./processes.mjs";
import { describeTarget, locate, pointOf } from "./targets.mjs";
import { eventually } from "./waiting.mjs";
import { WebDriver } from "./webdriver.mjs";

export { text } from "./targets.mjs";
export { eventually };

const BINARY = process.env.ORVANTA_BINARY ?? fileURLToPath(new URL("../../../build/bin/orvanta", import.meta.url));

/**
 * Starts the application, and removes every trace of it when test `t` ends; with null, call `dispose` yourself.
 * `env` adds to its environment, `args` to its arguments, and `prepare(app)` runs first, to put files in the profile.
 */
export async function launch(t, { env = {}, args = [], prepare } = {}) {
  const app = new App(env, args);
  t?.after(() => app.dispose());
  try {
    await app.desktop.start();
    await prepare?.(app);
    await app.start();
  } catch (error) {
    await app.dispose();
    throw error;
  }
  return app;
}

class App {
  desktop = new Desktop();
  home = this.desktop.home;
  dataDir = join(this.home, ".local/share/com.orvanta.desktop");
  configDir = join(this.home, ".config/com.orvanta.desktop");
  /** The X id of the main window. */
  window;
  #mark = randomUUID();
  #process;
  #driver;

  constructor(env, args) {
    this.env = env;
    this.args = args;
  }

  // The process

  /** For `undisturbedMs` nothing looks for the window or runs in the page, which would slow a start being timed. */
  async start({ undisturbedMs = 0 } = {}) {
    const inspector = `127.0.0.1:${await freePort()}`;
    const env = { ...this.desktop.env, ...this.env, WEBKIT_INSPECTOR_SERVER: inspector, ORVANTA_TEST_RUN: this.#mark };
    this.#process = start(BINARY, ["--automation", ...this.args], env);
    await sleep(undisturbedMs);
    await eventually(async () => this.#process.exitCode !== null || ([this.window] = await this.#windows()).length, {
      what: "the window",
    });
    if (this.#process.exitCode !== null) throw new Error(`the application did not start: ${this.output}`);
    await this.#xdotool("windowfocus", this.window);
    this.#driver = new WebDriver();
    await this.#driver.attach(inspector, this.desktop.env);
    await this.#waitForPage();
  }

  /** What the application has printed. */
  get output() {
    return this.#process.output;
  }

  /** The ids of the application's process and of all that it has started. */
  processes() {
    return processesWith(`ORVANTA_TEST_RUN=${this.#mark}`);
  }

  /** Presses the window's close button; the page may object. */
  requestClose() {
    return this.desktop.requestClose(this.window);
  }

  /** Waits until the application and all its processes have ended, and gives its exit code or signal. */
  async waitForExit() {
    await eventually(() => this.processes().length === 0, { what: "the application's processes to end" });
    await this.#driver.detach();
    return this.#process.ended;
  }

  /** Closes the window as a user would, or sends a signal. Gives the exit code or signal. */
  async quit(signal) {
    await (signal ? stop(this.#process, signal) : this.requestClose());
    return this.waitForExit();
  }

  /** Quits, then starts again with the same profile and keyring. */
  async restart(signal) {
    await this.quit(signal);
    await this.start();
  }

  async dispose() {
    await this.#driver?.detach();
    const killAll = () => this.processes().filter((id) => process.kill(id, "SIGKILL")).length === 0;
    await eventually(killAll, { what: "the application's processes to die" });
    await this.desktop.stop();
  }

  /** Writes a file, relative to the home folder unless absolute, with the folders it needs. Gives its path. */
  putFile(name, content = "", mode) {
    const path = resolve(this.home, name);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, content, { mode });
    return path;
  }

  // The page

  /** Runs a function, which may be async, in the page. Its arguments and its result must be JSON. */
  evaluate(pageFunction, ...args) {
    return this.#driver.evaluate(pageFunction, args);
  }

  /** Waits until a function gives something truthy in the page. */
  waitUntil(pageFunction, ...args) {
    return eventually(() => this.evaluate(pageFunction, ...args), { what: String(pageFunction) });
  }

  /** Runs a command as the page does, and throws its error. Raw bytes come as an array of numbers. */
  invoke(command, args = {}) {
    const call = async (command, args) => {
      const reply = await window.__ORVANTA__.invoke(command, args);
      return reply instanceof ArrayBuffer ? [...new Uint8Array(reply)] : reply;
    };
    return this.evaluate(call, command, args);
  }

  /** Makes a folder the core's project root, after the first stage has loaded and set its own. */
  async setProjectRoot(path) {
    await eventually(() => this.invoke("get_file_tree", { dir: "." }), { what: "the first stage's project root" });
    await this.invoke("set_project_path", { path });
  }

  /** Loads the page afresh, as after changing what it keeps in its storage. */
  async reload() {
    await this.evaluate(() => {
      window.isReplaced = true;
      setTimeout(() => location.reload(), 20);
    });
    await this.#waitForPage();
  }

  /** Runs `pageFunction(elements, ...args)` in the page on what the target matches now. */
  inspect(target, pageFunction, ...args) {
    return this.evaluate(`(target, ...args) => (${pageFunction})((${locate})(target), ...args)`, target, ...args);
  }

  count(target) {
    return this.inspect(target, (elements) => elements.length);
  }

  /** The texts of all matches now; that of a field is its value. */
  texts(target) {
    const read = (element) => (element.matches("input, textarea") ? element.value : element.innerText?.trim());
    return this.inspect(target, `(elements) => elements.map(${read})`);
  }

  /** Gives the text of the best match. */
  async waitFor(target, { timeout } = {}) {
    const shown = async () => (await this.texts(target)).map((words) => ({ words }))[0];
    return (await this.#await(shown, describeTarget(target), timeout)).words;
  }

  waitForGone(target, { timeout } = {}) {
    return this.#await(async () => (await this.count(target)) === 0, `${describeTarget(target)} to go`, timeout);
  }

  // Mouse and keyboard. A place is a target, or a point {x, y} of the page.

  async hover(place) {
    await this.#mouse(await this.#moveTo(place, false));
  }

  /**
   * `button` is 1 for left, 2 for middle and 3 for right; `holding` is "ctrl", "shift" or "alt". With `closing`, the
   * click ends the application, so there is no page left to wait for.
   */
  async click(place, { button = 1, times = 1, holding, closing = false } = {}) {
    const clicks = ["click", "--repeat", times, "--delay", 30, button];
    const steps = holding ? ["keydown", holding, ...clicks, "keyup", holding] : clicks;
    const point = await this.#moveTo(place, true);
    if (closing) await this.#xdotool(point, steps);
    else await this.#mouse(point, steps);
  }

  doubleClick(place) {
    return this.click(place, { times: 2 });
  }

  rightClick(place) {
    return this.click(place, { button: 3 });
  }

  async drag(from, to) {
    const end = await this.#moveTo(to, false);
    await this.#mouse(await this.#moveTo(from, false), "mousedown", 1);
    await this.#mouse("mousemove_relative", 3, 0);
    await this.#mouse(end);
    await this.#mouse("mouseup", 1);
  }

  /** Presses keys or chords one after another: `press("Ctrl+K")`, `press("ArrowDown", "Enter")`. */
  async press(...chords) {
    for (const chord of chords) await this.#driver.chord(chord);
  }

  /** Puts text where the cursor is, in one piece, as an input method does. */
  async type(words) {
    const inserted = await this.evaluate((words) => document.execCommand("insertText", false, words), words);
    if (!inserted) throw new Error("nothing that takes text has the focus");
  }

  /** Clicks a field or its label, and replaces its text. */
  async fill(target, words) {
    await this.click(target);
    await this.press("Ctrl+A");
    await (words ? this.type(words) : this.press("Backspace"));
  }

  // The window

  async resize(width, height) {
    await this.#xdotool("windowsize", this.window, width, height);
    await this.waitUntil((width, height) => innerWidth === width && innerHeight === height, width, height);
  }

  /** Saves the window as a PNG file, once transitions have had time to end. */
  async screenshot(path) {
    mkdirSync(dirname(resolve(path)), { recursive: true });
    await sleep(300);
    await this.desktop.run("import", "-silent", "-screen", "-window", this.window, resolve(path));
  }

  /** Puts a picture of the window on the clipboard and pastes it into `field`, as a user shares a screenshot. */
  async pasteScreenshot(field) {
    const picture = join(this.home, "screen.png");
    await this.screenshot(picture);
    await this.desktop.copy(picture, "image/png");
    await this.click(field);
    await this.press("Ctrl+V");
  }

  /**
   * Waits for a native open, folder or save dialog and chooses the absolute `path` in it; null cancels. With
   * `everyFile`, it chooses all that the dialog lists in the folder `path`.
   */
  async answerFileDialog(path, { everyFile = false } = {}) {
    const others = async () => (await this.#windows()).filter((id) => id !== this.window);
    const dialog = await eventually(async () => (await others())[0], { what: "a native dialog" });
    await this.#xdotool("windowfocus", "--sync", dialog);
    if (path !== null) {
      await this.#xdotool("key", "ctrl+l", "ctrl+a");
      await this.#xdotool("type", "--delay", /^[ -~]*$/.test(path) ? 8 : 60, path);
    }
    if (everyFile) await this.#xdotool("sleep", 1, "key", "Return", "sleep", 1, "key", "ctrl+a");
    // The dialog looks the name up in the background and ignores the key until then; it may also ask about replacing.
    const isAnswered = async () => {
      const open = await others();
      if (open.length) await this.#xdotool("key", path === null ? "Escape" : "Return", "sleep", 0.3);
      return open.length === 0;
    };
    await eventually(isAnswered, { what: `the dialog to accept ${path}` });
    await this.#xdotool("windowfocus", this.window);
  }

  #windows() {
    return this.desktop.windowsOf(this.#process.pid);
  }

  #xdotool(...steps) {
    return this.desktop.run("xdotool", ...steps.flat());
  }

  /** Returns once the page has handled the events. */
  async #mouse(...steps) {
    await this.#xdotool(...steps);
    await this.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  }

  async #moveTo(place, mustBeEnabled) {
    const reach = () => this.inspect(place, pointOf, mustBeEnabled);
    const { x, y } = place.x === undefined ? await this.#await(reach, describeTarget(place)) : place;
    return ["mousemove", "--window", this.window, Math.round(x), Math.round(y)];
  }

  #waitForPage() {
    return this.waitUntil(() => !window.isReplaced && document.querySelector("#root")?.childElementCount);
  }

  async #await(probe, what, timeout) {
    try {
      return await eventually(probe, { what, timeout });
    } catch (error) {
      const shown = await this.evaluate(() => document.body.innerText.replace(/\s+/g, " ")).catch(() => "");
      throw new Error(`${error.message}\nThe page shows: ${shown.slice(0, 2000)}`);
    }
  }
}
