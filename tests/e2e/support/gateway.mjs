// The stand-in language-model gateway and account service, for the application and for the real agent.
//
//   const gateway = await startGateway();            // start the application with `gateway.env`
//   await gateway.script({ toolCalls: [{ name: "read", arguments: { filePath } }] }, { text: "Done." });
//   const [first] = await gateway.requests();        // { method, path, authorization, body }
//   await gateway.stop();
//
// A request takes the first scripted reply that fits it; unscripted, a chat is answered "OK". A reply has:
//   what it fits   path ("/chat/completions"), when (text in the last message), whenBody, repeat
//   an answer      text, reasoning, toolCalls, finishReason
//   or raw data    status, body, pieces, contentType
//   its manner     pieceDelayMs, fault: "hang", "stall_before_end", "break_before_end" or "endless"
// tests/support/stand_in_gateway.h describes each.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createServer } from "node:http";
import { createInterface } from "node:readline";
import { json } from "node:stream/consumers";
import { fileURLToPath } from "node:url";

const BUILD = process.env.PRESET ? `build-${process.env.PRESET}` : "build";
const PROGRAM = fileURLToPath(new URL(`../../../${BUILD}/bin/orvanta-gateway`, import.meta.url));

export const ACCOUNT = { username: "ada", password: "analytical engine", token: "zlm_0123456789abcdef" };

export async function startGateway() {
  const child = spawn(PROGRAM, { stdio: ["pipe", "pipe", "inherit"] });
  await once(child, "spawn");
  const [line] = await once(createInterface(child.stdout), "line");
  const { url, control } = JSON.parse(line);

  async function ask(action, argument = null) {
    const response = await fetch(`${control}/${action}`, { method: "POST", body: JSON.stringify(argument) });
    if (!response.ok) throw new Error(`gateway ${action}: ${await response.text()}`);
    return response.json();
  }

  let responder;
  const responderServer = createServer(async (request, response) => {
    response.end(JSON.stringify((await responder(await json(request))) ?? null));
  }).unref();

  return {
    url,
    /** Points the application at the gateway, and keeps the agent from asking the internet for its model list. */
    env: { NERITH_GATEWAY_URL: url, OPENCODE_DISABLE_MODELS_FETCH: "true" },
    script: (...replies) => ask("script", replies),
    /** `reply(request)` answers the chats that the script has no reply for; nothing means "OK". */
    async respondWith(reply) {
      responder = reply;
      if (!responderServer.listening) await once(responderServer.listen(0, "127.0.0.1"), "listening");
      await ask("respond", `http://127.0.0.1:${responderServer.address().port}`);
    },
    /** The requests whose path ends so, in order. */
    requests: (path = "/chat/completions") => ask("requests", path),
    /** How many replies wait in a hang or a stall with their client still connected. */
    heldReplies: () => ask("held"),
    /** Lets those replies go on. */
    release: () => ask("release"),
    /** Forgets the script and the requests seen. */
    reset: () => ask("reset"),
    async stop() {
      responderServer.close();
      child.stdin.end();
      if (child.exitCode === null && child.signalCode === null) await once(child, "exit");
    },
  };
}
