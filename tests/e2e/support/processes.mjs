// The programs that a test starts. None outlives the test's own process, even when that is killed.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:net";

/**
 * The child has `output`, what it has printed so far, and `ended`, a promise of its exit code or signal. It runs in the
 * test's home folder, so a dialog that falls back to the working folder writes nothing into the checkout.
 */
export function start(program, args, env) {
  const child = spawn("setpriv", ["--pdeathsig", "KILL", program, ...args], { env, cwd: env?.HOME });
  child.output = "";
  for (const stream of [child.stdout, child.stderr]) stream.on("data", (piece) => (child.output += piece));
  child.ended = once(child, "exit").then(([code, signal]) => code ?? signal);
  return child;
}

export function stop(child, signal = "SIGTERM") {
  child.kill(signal);
  return child.ended;
}

/** The ids of the running processes whose environment has this "NAME=value". */
export function processesWith(entry) {
  const hasEntry = (id) => {
    try {
      return readFileSync(`/proc/${id}/environ`, "utf8").split("\0").includes(entry);
    } catch {
      return false;
    }
  };
  return readdirSync("/proc").map(Number).filter(Boolean).filter(hasEntry);
}

export async function freePort() {
  const server = createServer().listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  await once(server.close(), "close");
  return port;
}
