// The guard plug-in's hooks, called with the arguments that the agent gives them.
import assert from "node:assert/strict";
import { mkdirSync, utimesSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { NerithGuardPlugin } from "../../resources/agent/plugins/nerith-guard.js";
import { scratchFolder } from "./agent-texts.mjs";

async function guardWith(context, files = {}) {
  const directory = scratchFolder(context);
  for (const [name, content] of Object.entries(files)) {
    mkdirSync(dirname(join(directory, name)), { recursive: true });
    writeFileSync(join(directory, name), typeof content === "string" ? content : JSON.stringify(content));
  }
  return { directory, hooks: await NerithGuardPlugin({ directory }) };
}

test("harmful shell commands are refused and their harmless neighbours are not", async (context) => {
  const { hooks } = await guardWith(context);
  const run = (command) => hooks["tool.execute.before"]({ tool: "bash" }, { args: { command } });
  for (const command of [
    "cd .orvanta-paper-versions && /bin/rm -rf 1",
    'echo x >> "my paper/.orvanta-paper-versions/1/a"',
    "sed -Ei 's/a/b/' .orvanta-paper-versions/1/index.json",
    "sed -e 's/a;b/c/' -i.bak main.tex",
    "sed --in-place s/a/b/ refs.bib",
    "find . -name '*.tex' | xargs perl -pi -e 's/a/b/'",
    `python3 -c "import re; t = open('a.tex').read(); open('a.tex', 'w').write(re.sub('a', 'b', t))"`,
    "(Get-Content a.tex) -replace 'a', 'b' | Set-Content a.tex",
    "python scripts/svg_editor/server.py",
    "python image_gen.py cover",
  ]) {
    await assert.rejects(run(command), /^Error: \[NerithGuard\]/, command);
  }
  for (const command of [
    "diff .orvanta-paper-versions/1/main.tex main.tex > changes.txt",
    "ls .orvanta-paper-versions 2>/dev/null; cat model.txt",
    "sed -i s/a/b/ notes.txt",
    "sed -n 1,9p main.tex | grep -i intro",
    "python table.py > generated/table.tex",
  ]) {
    await run(command);
  }
});

test("doubled backslashes and new plots earn a remark", async (context) => {
  const doubled = String.raw`\\section{A}`;
  const { hooks } = await guardWith(context, {
    "a.tex": String.raw`a \\ \\\cite{fine} % \\label{comment}
\begin{verbatim}
\\begin{shown}
\end{verbatim}
5\% \\includegraphics[width=1cm]{x} \\cite{second}`,
    "many.tex": `${doubled}\n`.repeat(9),
    "huge.tex": doubled.padEnd(2 * 1024 * 1024 + 1),
  });
  async function after(tool, args) {
    const output = { output: "done" };
    await hooks["tool.execute.after"]({ tool, args }, output);
    return output.output;
  }
  assert.match(await after("edit", { filePath: "a.tex" }), /警告.*\n- a\.tex：L5: \\\\includegraphics\[$/);
  const patchText = "*** Begin Patch\n*** Add File: gone.tex\n*** Update File: many.tex\n*** End Patch";
  assert.equal((await after("apply_patch", { patchText })).match(/L\d/g).length, 6);
  assert.equal(await after("write", { filePath: "huge.tex" }), "done");
  assert.equal(await after("read", { filePath: "a.tex" }), "done");
  assert.equal(await after("edit", undefined), "done");
  assert.match(await after("bash", { command: "uv  run plot_loss.py" }), /\[NerithGuard 提示\]/);
  assert.equal(await after("bash", { command: "python train.py" }), "done");
});

test("old images leave the context in whole strides, or when they weigh too much", async (context) => {
  const { hooks } = await guardWith(context);
  const image = (size) => ({ type: "file", mime: "image/png", filename: "p.png", url: "x".repeat(size) });
  const user = (...parts) => ({ info: { role: "user" }, parts });
  const looked = (size, finish = "tool-calls") => ({
    info: { role: "assistant", finish },
    parts: [{ type: "tool", state: { status: "completed", output: "read", attachments: [image(size)] } }],
  });
  async function kept(...messages) {
    await hooks["experimental.chat.messages.transform"]({}, { messages });
    const keeps = ({ parts: [part] }) => !JSON.stringify(part).includes("卸载") && JSON.stringify(part).includes("xx");
    return messages.map((message) => Number(keeps(message))).join("");
  }
  assert.equal(await kept(user(image(9)), looked(9), looked(9), looked(9)), "1111");
  assert.equal(await kept(user(image(9)), looked(9), looked(9), looked(9, "stop"), user(image(9))), "00001");
  assert.equal(await kept(user(image(9)), ...Array.from({ length: 6 }, () => looked(9))), "0000111");
  assert.equal(await kept(looked(2_000_000), looked(2_000_000), looked(9_000_000)), "011");
});

test("a compaction keeps the open claims, the brief and the latest deck", async (context) => {
  const claim = (id, status) => ({ id, status, claim: "论".repeat(121) });
  const { directory, hooks } = await guardWith(context, {
    ".nerith/state/claim_ledger.json": { claims: [claim("C1", "supported"), claim("C2", "contradicted")] },
    "BRIEF.md": "b".repeat(601),
    "ppt-decks/old/deck.json": {},
    "ppt-decks/talk/svg_output/10.svg": "",
    "ppt-decks/talk/svg_output/2.svg": "",
    "ppt-decks/talk/svg_output/_draft.svg": "",
    "ppt-decks/talk/validation/svg_quality_report.json": {
      files: [{ errors: ["a"], warnings: ["b"] }],
      project_issues: [{ severity: "ERROR" }],
    },
  });
  for (const name of ["old/deck.json", "old"]) utimesSync(join(directory, "ppt-decks", name), 1, 1);
  const output = { context: [] };
  await hooks["experimental.session.compacting"]({}, output);
  const [state] = output.context;
  for (const expected of [
    /^## Velmora Zelmar 持久研究状态（压缩保留）/,
    /共 2 条.*contradicted 1\n- \[C2\|contradicted\] 论{120}…\n\n/,
    /\nb{600}…\n/,
    /ppt-decks\/talk\n/,
    /：2\.svg、10\.svg\n/,
    /错误 2，警告 1/,
  ]) {
    assert.match(state, expected);
  }
  assert.doesNotMatch(state, /PLAN\.md|metrics_macros/);
});
