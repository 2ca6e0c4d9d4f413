// Reading a research project from a .zip package.

import { strFromU8, unzipSync } from "fflate";
import { errorText } from "@/lib/errors";
import { isRecord, parseJson } from "@/lib/values";
import type { PaperBlueprint, ResearchProject } from "@/native/projects";
import { nowInSeconds, projectRecord, toSeconds } from "./record";

export interface ProjectArchive {
  project: ResearchProject;
  blueprint: PaperBlueprint | null;
}

type Document = Record<string, unknown>;

const SCHEMA_VERSION = 1;
const DOCUMENTS = ["manifest.json", "project.json", "blueprint.json"];

function readDocuments(bytes: Uint8Array): Record<string, Document | undefined> {
  try {
    const files = unzipSync(bytes, { filter: (file) => DOCUMENTS.includes(file.name) });
    return Object.fromEntries(
      Object.entries(files).map(([name, content]) => {
        const document = parseJson(strFromU8(content));
        if (!isRecord(document)) throw new Error(`${name} 不是有效的 JSON 对象`);
        return [name, document];
      }),
    );
  } catch (error) {
    throw new Error(`无法解析研究项目 .zip 压缩包: ${errorText(error)}`, { cause: error });
  }
}

function toBlueprint(document: Document, project: ResearchProject): PaperBlueprint {
  const label = (key: string) => (typeof document[key] === "string" ? document[key] : "");
  return {
    id: label("id") || project.autopaperBlueprintId || `blueprint-${project.projectId}`,
    projectId: project.projectId,
    track: label("track"),
    targetFormat: label("targetFormat"),
    stage: label("stage"),
    mode: label("mode"),
    blueprintJson: JSON.stringify(document),
    createdAt: toSeconds(document.createdAt),
    updatedAt: nowInSeconds(),
  };
}

export function readProjectArchive(bytes: Uint8Array): ProjectArchive {
  if (bytes.length === 0) throw new Error("无效的研究项目压缩包：文件内容为空");
  const { "manifest.json": manifest, "project.json": record, "blueprint.json": blueprint } = readDocuments(bytes);

  if (!manifest) throw new Error("研究项目压缩包缺少 manifest.json");
  if (manifest.schemaVersion !== SCHEMA_VERSION) {
    throw new Error(`不支持的项目归档 schemaVersion=${manifest.schemaVersion}（当前支持 v${SCHEMA_VERSION}）`);
  }
  if (!record) throw new Error("研究项目压缩包缺少 project.json");
  const { projectId, name } = record;
  if (typeof projectId !== "string" || typeof name !== "string" || !projectId || !name) {
    throw new Error("project.json 缺少必填字段 projectId 或 name");
  }

  const project = projectRecord({ ...record, projectId, name });
  return { project, blueprint: blueprint ? toBlueprint(blueprint, project) : null };
}
