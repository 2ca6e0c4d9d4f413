// What the bridge costs: a command's round trip, and how long the window is held up while a large reply crosses.
import { randomBytes } from "node:crypto";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launch } from "../tests/e2e/support/app.mjs";
import { median, report } from "./support/report.mjs";

/** Runs in the page. */
async function roundTrips() {
  const batches = [];
  for (let batch = 0; batch < 11; batch++) {
    const start = performance.now();
    for (let trip = 0; trip < 300; trip++) await __ORVANTA__.invoke("read_file", { path: "small.txt" });
    batches.push((performance.now() - start) / 300);
  }
  return batches;
}

/** Runs in the page. A small command passes through both the page's thread and the window's, so it shows a stall. */
async function longestWaitDuringLargeRead() {
  let reading = true;
  let longest = 0;
  const read = __ORVANTA__.invoke("read_binary_file", { path: "large.bin" }).finally(() => (reading = false));
  while (reading) {
    const start = performance.now();
    await __ORVANTA__.invoke("read_file", { path: "small.txt" });
    longest = Math.max(longest, performance.now() - start);
  }
  if ((await read).byteLength !== 20_000_000) throw new Error("the reply was cut short");
  return longest;
}

const app = await launch(null);
try {
  app.putFile("project/large.bin", randomBytes(20_000_000));
  await app.setProjectRoot(dirname(app.putFile("project/small.txt", "ping")));

  const echo = await app.desktop.run(fileURLToPath(new URL("../build/bin/message_echo", import.meta.url)));
  report({
    name: "command round trip from the page",
    ours: median(await app.evaluate(roundTrips)),
    comparison: "bare WebKit message echo",
    theirs: Number(echo),
    target: 3,
  });

  const waits = [];
  for (let run = 0; run < 7; run++) waits.push(await app.evaluate(longestWaitDuringLargeRead));
  report({
    name: "longest stall while 20 MB cross the bridge",
    ours: median(waits),
    comparison: "one frame at 60 Hz",
    theirs: 1000 / 60,
    target: 3,
  });
} finally {
  await app.dispose();
}
