// The agent copies the skills' templates as they stand, so each is built here with the real programs.
// Set ORVANTA_TEMPLATE_PREVIEWS to a folder to keep the results and look at them.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { agentFolder, codeBlocks, readText, scratchFolder } from "./agent-texts.mjs";

const beamer = "skills/beamer-zelmar";
const diagrams = "skills/tamsel-diagram";

function outputFolder(t, name) {
  const folder = join(process.env.ORVANTA_TEMPLATE_PREVIEWS ?? scratchFolder(t), name);
  mkdirSync(folder, { recursive: true });
  return folder;
}

/** Compiles a document, refuses overflow and missing glyphs, and returns its number of pages. */
function compile(folder, name, source, passes = 1) {
  writeFileSync(join(folder, `${name}.tex`), source);
  for (let pass = 0; pass < passes; pass++) {
    const options = ["-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape"];
    const run = spawnSync("xelatex", [...options, `./${name}.tex`], { cwd: folder, encoding: "utf8" });
    assert.equal(run.status, 0, `${name}: ${run.error ?? run.stdout.slice(-1500)}`);
  }
  const log = readFileSync(join(folder, `${name}.log`), "utf8");
  assert.deepEqual(log.match(/^(Overfull|Missing character).*/gm) ?? [], [], name);
  return Number(log.match(/Output written on .*\((\d+) page/)[1]);
}

const deck = (header, body) => `${header}\\begin{document}\n${body}\n\\end{document}\n`;

test("the TeX templates compile cleanly", async (t) => {
  const talk = outputFolder(t, "talk");
  const figures = join(talk, "../figures");
  mkdirSync(figures, { recursive: true });
  copyFileSync(join(agentFolder, beamer, "references/beamerthemeZelmar.sty"), join(talk, "beamerthemeZelmar.sty"));
  const [chinese, english] = codeBlocks(`${beamer}/references/tex-header.md`, "latex");
  const layouts = codeBlocks(`${beamer}/references/layouts.md`, "latex");

  // The layouts show these figures, so they come first.
  for (const { heading, code } of codeBlocks("skills/tikz-precision/references/tikz-templates.md", "latex")) {
    const name = heading.match(/`(\w+)`/)[1];
    await t.test(name, () => assert.equal(compile(figures, name, code), 1));
  }

  await t.test("every registered Beamer layout fills one page", () => {
    const registered = readText(`${beamer}/references/layout-registry.yaml`).match(/(?<=- id: )\w+/g);
    assert.deepEqual(
      layouts.map((layout) => layout.heading),
      registered,
    );
    const body = layouts.map((layout) => layout.code).join("\n");
    assert.equal(compile(talk, "layouts", deck(chinese.code, body), 2), layouts.length);
  });

  await t.test("the English header and the one that needs no theme", () => {
    const [plain] = codeBlocks(`${beamer}/SKILL.md`, "latex");
    const frame = "\\begin{frame}{A claim}\\begin{block}{Evidence}$x^2$\\end{block}\\end{frame}";
    assert.equal(compile(talk, "english", deck(english.code, `\\zelmarcover\n${frame}`)), 2);
    assert.equal(compile(talk, "plain", deck(plain.code, frame)), 1);
  });
});

/** Recolours the frame as the skill tells the agent to: each property, and the literal paired with it. */
function applyTheme(frame, theme) {
  return frame
    .replace(/(--\w+): #\w+/g, (_, property) => `${property}: ${theme[property]}`)
    .replace(/#\w+(; \w+: var\((--\w+)\))/g, (_, rest, property) => theme[property] + rest);
}

test("the diagram examples keep their colours when exported in either theme", (t) => {
  const folder = outputFolder(t, "diagrams");
  const [{ code: frame }] = codeBlocks(`${diagrams}/SKILL.md`, "svg");
  const readTheme = (name) => JSON.parse(readText(`${diagrams}/references/theme-${name}.json`));
  assert.equal(applyTheme(frame, readTheme("light")), frame);

  for (const name of ["light", "dark"]) {
    const theme = readTheme(name);
    for (const kind of ["architecture", "flowchart", "sequence", "structural"]) {
      const [{ code }] = codeBlocks(`${diagrams}/references/${kind}.md`, "svg");
      const picture = join(folder, `${kind}-${name}.png`);
      const input = applyTheme(frame, theme).replace("<!-- drawing -->", code);
      execFileSync("rsvg-convert", ["--output", picture], { input });
      const colours = execFileSync("convert", [picture, "-format", "%c", "histogram:info:"], { encoding: "utf8" });
      for (const property of ["--background", "--surface", "--tint", "--accent"]) {
        assert.ok(colours.includes(theme[property]), `${kind}, ${name}: ${property} is not drawn`);
      }
    }
  }
});
