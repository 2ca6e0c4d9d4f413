// What one streamed piece of an answer costs the real window, at the end of a long transcript and of a short one.
import { launchResearch } from "../tests/e2e/support/research.mjs";
import { median, report } from "./support/report.mjs";

/**
 * Runs in the page, and hands it events as the window does. Every message stays drawn, which is the worst case: a
 * session that is opened anew shows only its last turns. Gives the mean time from a piece until it is laid out.
 */
async function timePieces(sessionID, messageCount) {
  const emit = (type, properties) =>
    __ORVANTA_PAGE__.deliver(JSON.stringify([["opencode-event", { payload: { type, properties } }]]));
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  const answer = "## 小结\n\n消息传递网络把误差降低了 **18%**。\n\n- 数据集：QM9\n- 指标：平均绝对误差\n\n".repeat(3);
  for (let number = 1; number <= messageCount; number++) {
    const [id, isLast] = [`m${number}`, number === messageCount];
    const role = isLast || number % 2 === 0 ? "assistant" : "user";
    const text = role === "user" ? `第 ${number} 问` : answer;
    emit("message.updated", { info: { id, sessionID, role, time: { created: 1, completed: 2 } } });
    emit("message.part.updated", {
      part: { id: isLast ? "live" : id, sessionID, messageID: id, type: "text", text: isLast ? "" : text },
    });
    if (number === 1) await pause(200);
  }
  await pause(3000);
  const log = document.querySelector("[role=log]");
  if (log.querySelectorAll("article").length < messageCount - 1) throw new Error("not every message is drawn");

  const pieces = 150;
  let total = 0;
  for (let piece = 0; piece < pieces; piece++) {
    await pause(25);
    const drawn = Promise.withResolvers();
    const observer = new MutationObserver(drawn.resolve);
    observer.observe(log, { subtree: true, childList: true, characterData: true });
    const start = performance.now();
    const delta = piece % 30 === 29 ? "。\n\n下一段" : "图神经网络";
    emit("message.part.delta", { sessionID, messageID: `m${messageCount}`, partID: "live", field: "text", delta });
    await drawn.promise;
    log.getBoundingClientRect();
    total += performance.now() - start;
    observer.disconnect();
  }
  return total / pieces;
}

const { app, dispose } = await launchResearch(null);
try {
  const [{ projectId, name: projectName }] = await app.invoke("library_list_research_projects");
  const workspace = await app.invoke("opencode_ensure_project_workspace", {
    projectId,
    projectName,
    scaffoldStandard: false,
  });
  const [session] = await app.invoke("opencode_session_list", { workspaceDir: workspace.workspace_dir });
  const times = { 5: [], 500: [] };
  for (const count of [5, 500, 5, 500, 5, 500]) {
    await app.reload();
    await app.waitFor("[aria-label=切换会话]");
    await app.waitForGone("[data-stage=explore] [role=status]");
    times[count].push(await app.evaluate(timePieces, session.id, count));
  }
  report({
    name: "a streamed piece after 500 messages",
    ours: median(times[500]),
    comparison: "after 5 messages",
    theirs: median(times[5]),
    target: 2,
  });
} finally {
  await dispose();
}
