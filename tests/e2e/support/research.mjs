// The application signed in, with the real agent behind a scripted gateway and a few papers on the stand-in internet.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { eventually, launch, text } from "./app.mjs";
import { ACCOUNT, startGateway } from "./gateway.mjs";
import { startInternet } from "./internet.mjs";

/** A first start of the agent on a busy machine takes far longer than anything in the page. */
export const SLOW = { timeout: 90_000 };
/** Hidden stages keep their own transcript and message box, so a test names them through the stage on show. */
export const LOG = "[data-stage]:not([inert]) [role=log]";
export const POOL = "[aria-label=候选文献池]";
const BOX = "textarea[aria-label=给智能体的消息]";

const paper = (number, title, year, citations) => ({ number, title, year, citations, doi: `10.5555/graph.${number}` });

export const FOUND = [
  paper(11, "Message passing networks for molecular property prediction", 2021, 1840),
  paper(12, "Equivariant graph networks for molecular energies", 2023, 412),
  paper(13, "Benchmarking graph networks on molecular datasets", 2022, 97),
];
export const CITING = paper(21, "Scaling molecular graph models to billions of atoms", 2025, 8);

function openAlexWork({ number, title, year, citations, doi }) {
  const abstract = `We study ${title.toLowerCase()} and lower the mean absolute error by 18 percent across twelve targets.`;
  const positions = {};
  abstract.split(" ").forEach((word, place) => (positions[word] ??= []).push(place));
  return {
    id: `https://openalex.org/W${number}`,
    title,
    doi: `https://doi.org/${doi}`,
    type: "article",
    publication_year: year,
    cited_by_count: citations,
    abstract_inverted_index: positions,
    authorships: ["Ada Ling", "Bo Chen"].map((display_name) => ({ author: { display_name } })),
    primary_location: { source: { display_name: "Journal of Graph Learning", type: "journal" } },
  };
}

const crossrefWork = ({ title, year, doi }) => ({
  DOI: doi,
  title: [title],
  type: "journal-article",
  author: [{ given: "Ada", family: "Ling" }],
  published: { "date-parts": [[year]] },
  "container-title": ["Journal of Graph Learning"],
});

const namedIn = (url) => FOUND.find(({ doi }) => decodeURIComponent(url.pathname).endsWith(doi));

/** The other services stay out of reach, as some always are. */
const SERVICES = {
  "api.openalex.org"(url) {
    if (namedIn(url)) return openAlexWork(namedIn(url));
    return { results: (url.search.includes("cites:") ? [CITING] : FOUND).map(openAlexWork) };
  },
  "api.crossref.org": (url) => ({ message: namedIn(url) ? crossrefWork(namedIn(url)) : { items: [] } }),
};

/** A scripted reply that calls one of the agent's own tools. */
export const call = (name, args) => ({ toolCalls: [{ name, arguments: args }] });
/** A scripted reply that calls one of the application's tools. */
export const callOurs = (name, args = {}) => call(`nerith_nerith_${name}`, args);

/**
 * `t` is as for `launch`; with null, call `dispose` yourself. `env` adds to what the application is started with,
 * `services` to the stand-in internet's hosts.
 */
export async function launchResearch(t, { env = {}, services = {} } = {}) {
  const [gateway, internet] = await Promise.all([startGateway(), startInternet({ ...SERVICES, ...services })]);
  const stopServices = () => Promise.all([gateway.stop(), internet.stop()]);
  const app = await launch(t, { env: { ...gateway.env, ...internet.env, ...env } }).finally(() =>
    t?.after(stopServices),
  );
  await app.invoke("zelmar_auth_login", { username: ACCOUNT.username, password: ACCOUNT.password });
  await app.invoke("opencode_reload_config");
  await app.reload();
  await app.waitFor(text("切换会话"), SLOW);
  return { app, gateway, internet, dispose: () => app.dispose().then(stopServices) };
}

/** Waits until the stage on show takes messages, then sends one. */
export async function say(app, message) {
  await app.fill(BOX, message);
  await app.click("button[aria-label=发送]");
}

export const sees = (app, words) => app.waitFor(text(words, LOG), SLOW);

/** Waits for the words that end a turn, and for the agent to have finished with it. */
export async function turnEndsWith(app, words) {
  await sees(app, words);
  await app.waitFor("button[aria-label=发送]", SLOW);
}

export const activeProject = async (app) => (await app.invoke("library_list_research_projects"))[0];

export const choose = (app, { title }) => app.click(text(`选择 ${title}`, POOL));

/** Adds papers of the pool to the project, along with any that are chosen already. */
export async function addToProject(app, papers) {
  for (const paper of papers) await choose(app, paper);
  await app.click(text("加入项目", `${POOL} footer`));
  for (const { title } of papers) await app.waitFor(text("已在项目", `${POOL} [aria-label="${title}"]`));
}

/** Asks the explore stage a question that the agent answers with the stand-in papers, and keeps `papers`. */
export async function findLiterature(app, gateway, papers) {
  const { projectId } = await activeProject(app);
  const search = callOurs("search_online_papers", { query: "graph networks molecular", project_id: projectId });
  await gateway.script(search, { text: "找到三篇。" });
  await say(app, "图神经网络怎样预测分子性质？");
  await turnEndsWith(app, "找到三篇");
  await addToProject(app, papers);
}

/** The library lists exactly `papers`. */
export async function seeInLibrary(app, papers) {
  await app.press("Ctrl+2");
  for (const { title } of papers) await app.waitFor(text(title, "[role=grid]"));
  assert.equal(await app.count("[role=grid] [role=row]"), papers.length);
}

/** Sends the project's papers from the explore stage to the workshop. */
export async function takeToWorkshop(app, papers) {
  await app.press("Ctrl+1");
  await app.click(text("送入论文工坊"));
  for (const { title } of papers) await app.waitFor(text(title, "[aria-label=任务文献]"), SLOW);
}

/** All that the model was told in the latest request. */
export const lastPrompt = async (gateway) => JSON.stringify((await gateway.requests()).at(-1).body.messages);

/** Kills the agent that this application started, as a crash would. */
export async function killAgent(app) {
  const isAgent = (id) => /opencode[^\0]*\0serve\0/.test(readFileSync(`/proc/${id}/cmdline`, "utf8"));
  process.kill(await eventually(() => app.processes().find(isAgent)), "SIGKILL");
}
