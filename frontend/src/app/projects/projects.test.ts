import { strToU8, zipSync } from "fflate";
import { beforeEach, expect, test } from "vitest";
import { installScriptedBridge } from "@/native/scriptedBridge";
import { activeProject, assignProjectPapers, setTaskPapers, taskPaperIds, useProjects } from "../state/projects";
import { readProjectArchive } from "./archive";
import { bindFolder, createProject, deleteProject, importProject } from "./operations";
import { folderNameFor, projectRecord } from "./record";

const MANIFEST = { schemaVersion: 1 };
const RECORD = { projectId: "proj-x", name: "外来课题" };

function archive(documents: Record<string, unknown>) {
  const files = Object.entries(documents).map(([name, value]) => [`${name}.json`, strToU8(JSON.stringify(value))]);
  return zipSync(Object.fromEntries(files));
}

beforeEach(() => {
  const projects = ["a", "b"].map((id) => projectRecord({ projectId: id, name: id, workspaceDir: `/papers/${id}` }));
  useProjects.setState({ projects, activeId: "a", taskPapers: {} });
});

test.each([
  ["量子 RL 2026", /^量子_RL_2026-[\da-f]{6}$/],
  ["a: b?*c", /^a_b_c$/],
  ["长".repeat(50), new RegExp(`^${"长".repeat(40)}-[\\da-f]{6}$`)],
])("the project %s gets a folder named like %s", (name, folder) => {
  expect(folderNameFor(name)).toMatch(folder);
});

test("two Chinese names of one length get folders of their own in one parent", async () => {
  const asciiOnly = (name: string) => name.replace(/[^A-Za-z0-9-]/g, "_");
  installScriptedBridge({
    opencode_create_project_directory: ({ parentDir, folderName }) => ({
      workspace_dir: `${String(parentDir)}/${asciiOnly(String(folderName))}`,
    }),
    library_create_research_project: ({ input }) => input,
  });
  const create = (name: string) => createProject({ name, parentDir: "/papers", scaffoldStandard: false });
  const [quantum, learning] = [await create("量子计算"), await create("机器学习")];
  expect(quantum.workspaceDir).toMatch(/^\/papers\/____-[\da-f]{6}$/);
  expect(learning.workspaceDir).not.toBe(quantum.workspaceDir);
});

test.each([
  [new Uint8Array(), "文件内容为空"],
  [strToU8("not a zip"), "无法解析研究项目 .zip 压缩包"],
  [archive({ project: RECORD }), "缺少 manifest.json"],
  [archive({ manifest: { schemaVersion: 2 } }), "schemaVersion=2（当前支持 v1）"],
  [archive({ manifest: MANIFEST }), "缺少 project.json"],
  [archive({ manifest: MANIFEST, project: { name: "x" } }), "缺少必填字段"],
  [archive({ manifest: MANIFEST, project: { ...RECORD, projectId: "../x" } }), "研究项目 ID包含非法路径穿越"],
  [archive({ manifest: MANIFEST, project: { ...RECORD, workspaceDir: "/a/../etc" } }), "工作区路径禁止包含"],
])("package %# is refused", (bytes, reason) => {
  expect(() => readProjectArchive(bytes)).toThrow(reason);
});

test("a package's times become seconds, and its blueprint cannot name another project", () => {
  const createdAt = 1_700_000_000_999;
  const { project, blueprint } = readProjectArchive(
    archive({
      manifest: MANIFEST,
      project: { ...RECORD, createdAt, assignedPaperIds: ["p", "p"] },
      blueprint: { id: "bp", projectId: "a", createdAt },
    }),
  );
  expect(project).toMatchObject({ createdAt: 1_700_000_000, assignedPaperIds: ["p"] });
  expect(blueprint).toMatchObject({ id: "bp", projectId: "proj-x", createdAt: 1_700_000_000 });
});

test.each<[string, () => Promise<unknown>]>([
  ["create", () => createProject({ name: "n", parentDir: null, scaffoldStandard: false })],
  ["bind", () => bindFolder("/papers/A")],
  ["import", () => importProject({ project: projectRecord(RECORD), blueprint: null })],
  ["delete", () => deleteProject("a")],
])("a %s that the core refuses leaves the list alone", async (_, operation) => {
  installScriptedBridge({});
  const before = useProjects.getState();
  await expect(operation()).rejects.toThrow("not found");
  expect(useProjects.getState()).toBe(before);
});

test("an import whose blueprint is refused is taken back", async () => {
  const core = installScriptedBridge({
    library_update_research_project: ({ project }) => project,
    library_delete_research_project() {},
  });
  const refused = readProjectArchive(archive({ manifest: MANIFEST, project: RECORD, blueprint: {} }));
  await expect(importProject(refused)).rejects.toThrow("library_save_paper_blueprint");
  expect(core.calls.at(-1)).toBe("library_delete_research_project");
  expect(activeProject()?.projectId).toBe("a");
});

test("a known folder switches to its project, and the last project stays", async () => {
  installScriptedBridge({ library_delete_research_project() {} });
  expect(await bindFolder("/papers/b/")).toMatchObject({ isNew: false, project: { projectId: "b" } });
  await deleteProject("b");
  await expect(deleteProject("a")).rejects.toThrow("至少保留 1 个研究项目");
  expect(activeProject()?.projectId).toBe("a");
});

test("assignments take effect in the order made, and a removed paper leaves the task papers", async () => {
  installScriptedBridge({
    library_set_project_papers: ({ assigned }) =>
      assigned ? new Promise((resolve) => setTimeout(resolve, 10, ["p", "q"])) : ["q"],
  });
  setTaskPapers("a", ["p", "q"]);
  await Promise.all([assignProjectPapers("a", ["p", "q"], true), assignProjectPapers("a", ["p"], false)]);
  expect([activeProject()?.assignedPaperIds, taskPaperIds("a")]).toEqual([["q"], ["q"]]);
});
