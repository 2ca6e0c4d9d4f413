// A model follows a wrong name as readily as a right one, so every tool, agent, skill and
// reference file that a prompt or skill names has to exist.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { closeSync, cpSync, openSync, readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { test } from "node:test";
import { agentFolder, listFiles, readText, repository, scratchFolder, skillNames } from "./agent-texts.mjs";

const words = (text) => text.trim().split(/\s+/);

// The agent sees each tool under the server's name followed by the tool's own.
const tools = words(`
  add_verified_ref audit_claims compile_latex compile_tikz compose_labeled_figure convert_svg ensure_domain_pack
  fetch_paper_fulltext figure_theme generate_paper_schematic list_domain_packs list_workspace_files ppt_export_pptx
  ppt_fetch_stock_image ppt_generate_image ppt_import_template ppt_render_slides prepare_latex_format render_diagram
  render_pdf_pages run_data_plot run_domain_python run_integrity_gates search_local_library search_online_papers
  search_sci_icons snowball_graph sync_metrics_tex upsert_claim
`).map((name) => `nerith_nerith_${name}`);

const agentsWithPromptFiles = words(`
  data-plotter duza-writer integrity-auditor lit-assistant lit-miner lit-researcher paper-build paper-plan
  ppt-architect ppt-slide-author ppt-visual-critic rebuttal-agent visual-critic word-copilot writing-copilot
`);
const agents = [...agentsWithPromptFiles, "latex-template", "zelmar-ppt"];

// These come with the slide engine. Files in them are checked whenever the skill is among the built-in ones.
const slideEngineSkills = ["zelmar-slides", "ppt-master"];

// Domain packs, runtime folders and SVG attributes, which are spelt like agents and skills.
const otherNames = words(`
  bio-pack chem-pack econ-stat-pack network-geo-pack opencode-runtime tool-output font-size text-anchor
  clip-path marker-end dominant-baseline alignment-baseline transform-origin data-pptx-bounds
`);

const knownNames = new Set([...agents, ...skillNames, ...slideEngineSkills, ...otherNames]);
const files = listFiles();
const texts = files.filter((path) => /\.(md|yaml)$/.test(path));

const skillOf = (path) => path.match(/^skills\/([^/]+)\//)?.[1];
const matches = (text, pattern) => [...text.matchAll(pattern)].map((match) => match[1]);

/** The skill files that a text names; a path without a skill in front is one of the text's own skill. */
function namedFiles(path, text) {
  const pattern = /(?<![\w/-])(?:([a-z0-9-]+)\/)?((?:references|templates|components)\/[\w-]+\.[a-z]+)/g;
  return [...text.matchAll(pattern)].map(([, skill, file]) => `skills/${skill ?? skillOf(path)}/${file}`);
}

function isMissing(file) {
  const skill = skillOf(file);
  const shippedApart = slideEngineSkills.includes(skill) && !skillNames.includes(skill);
  return !shippedApart && !files.includes(file);
}

function unknownNames(path, text) {
  return [
    ...matches(text, /\b(nerith_\w+)/g).filter((name) => !tools.includes(name)),
    ...matches(text, /`([a-z][a-z0-9]*(?:-[a-z0-9]+)+)`/g).filter((name) => !knownNames.has(name)),
    ...matches(text, /\btask\("([^"]*)"\)/g).filter((name) => !agents.includes(name)),
    ...namedFiles(path, text).filter(isMissing),
  ];
}

test("the name check finds a wrong tool, agent, skill and file", () => {
  const text = `nerith_nerith_compile_tikz nerith_nerith_compile_pdf nerith_compile_tikz \`lit-miner\` \`lit-digger\`
    \`tikz-precise\` references/tikz-templates.md references/layouts.md beamer-zelmar/references/layouts.md
    \`task("ppt-slide-author")\` \`task("slide-author")\``;
  assert.deepEqual(unknownNames("skills/tikz-precision/SKILL.md", text), [
    "nerith_nerith_compile_pdf",
    "nerith_compile_tikz",
    "lit-digger",
    "tikz-precise",
    "slide-author",
    "skills/tikz-precision/references/layouts.md",
  ]);
});

test("every tool, agent, skill and file that a text names exists", () => {
  const faults = texts.flatMap((path) => unknownNames(path, readText(path)).map((name) => `${path}: ${name}`));
  assert.deepEqual(faults, []);
});

test("some text leads to every reference file", () => {
  const named = new Set(texts.flatMap((path) => namedFiles(path, readText(path))));
  const orphans = files.filter((path) => path.includes("/references/") && !named.has(path));
  assert.deepEqual(orphans, []);
});

test("each agent has its prompt, and the paper builder keeps the rules of the writing assistant", () => {
  const prompts = files.filter((path) => path.startsWith("prompts/")).map((path) => basename(path, ".md"));
  assert.deepEqual(prompts.sort(), agentsWithPromptFiles);
  assert.ok(readText("prompts/paper-build.md").startsWith(`${readText("prompts/writing-copilot.md")}\n`));
});

// A prompt that sends its agent to a tool that the agent is refused spends the turn on the refusal.
test("no prompt names a tool that its agent is refused", () => {
  const { groups, agents: roster } = JSON.parse(readText("roster.json"));
  const expand = (names = []) => names.flatMap((name) => groups[name] ?? [name]);
  const isRefused = (agent, tool) => {
    const { allow, deny = [] } = roster[agent];
    return expand(deny).includes(tool) || (deny.includes("*") && !expand(allow).includes(tool));
  };
  const prompt = (agent) =>
    readText(files.includes(`prompts/${agent}.md`) ? `prompts/${agent}.md` : `inline/${agent}.md`);
  const faults = agents.flatMap((agent) =>
    matches(prompt(agent), /\b(nerith_nerith_\w+)/g)
      .filter((tool) => isRefused(agent, tool))
      .map((tool) => `${agent}: ${tool}`),
  );
  assert.deepEqual(faults, []);
});

function listSkillsWithAgent(home) {
  const config = join(home, "config");
  cpSync(join(agentFolder, "skills"), join(config, "skills"), { recursive: true });
  // The agent exits before a pipe has taken a listing of this length.
  const listing = join(home, "skills.json");
  const output = openSync(listing, "w");
  execFileSync(join(repository, "node_modules/opencode-linux-x64/bin/opencode"), ["debug", "skill"], {
    cwd: home,
    env: { PATH: process.env.PATH, HOME: home, OPENCODE_CONFIG_DIR: config, OPENCODE_DISABLE_MODELS_FETCH: "1" },
    stdio: ["ignore", output, "pipe"],
    timeout: 120_000,
  });
  closeSync(output);
  return JSON.parse(readFileSync(listing, "utf8")).filter((skill) => skill.location.startsWith(config));
}

test("the agent lists every skill under the name of its folder, with its whole description", (t) => {
  const listed = listSkillsWithAgent(scratchFolder(t));
  assert.deepEqual(listed.map((skill) => skill.name).sort(), skillNames);
  for (const { name, description } of listed) {
    assert.ok(
      readText(`skills/${name}/SKILL.md`).startsWith(`---\nname: ${name}\ndescription: ${description}\n`),
      name,
    );
  }
});
