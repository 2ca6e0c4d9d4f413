// Files that the user hands to the agent. They are copied into the workspace, where its tools can read them.

import { base64Of, dataUrlOf } from "@/lib/dataUrl";
import { baseName, extensionOf, isWithin, joinPath } from "@/lib/paths";
import { listPickedFolder, pickFiles, pickFolder, readPickedFile } from "@/native/plugins";
import { inventoryFiles, listInventory, readWorkspaceFile, writeWorkspaceBinary } from "@/native/workspace";

/** A chosen file, or a chosen folder with the files below it. */
export interface Upload {
  name: string;
  /** Each path is relative to the upload, and empty for a single file. */
  files: { path: string; read: () => Promise<Blob> }[];
}

export interface Attachment {
  /** Relative to the workspace; a folder's ends in a slash. */
  path: string;
  /** A picture as a data URL, which the model is shown as well. */
  image?: string;
}

const FOLDER = "attachments";
const MAX_FILES = 200;
const IMAGE_TYPES: Record<string, string> = { png: "png", jpg: "jpeg", jpeg: "jpeg", gif: "gif", webp: "webp" };
const SKIPPED = /^(\..*|node_modules|__pycache__)$/;

const readPath = (path: string) => async () => new Blob([await readPickedFile(path)]);

export const uploadOf = (file: File): Upload => ({ name: file.name, files: [{ path: "", read: async () => file }] });

export async function chooseFiles(): Promise<Upload[]> {
  const paths = await pickFiles({ title: "选择要交给智能体的文件" });
  return paths.map((path) => ({ name: baseName(path), files: [{ path: "", read: readPath(path) }] }));
}

export async function chooseFolder(): Promise<Upload[]> {
  const root = await pickFolder("选择要交给智能体的文件夹");
  if (!root) return [];
  const files: Upload["files"] = [];
  async function collect(folder: string) {
    for (const { name, isDirectory, isFile } of await listPickedFolder(joinPath(root!, folder))) {
      const path = joinPath(folder, name);
      if (SKIPPED.test(name)) continue;
      if (isDirectory) await collect(path);
      if (isFile) files.push({ path, read: readPath(joinPath(root!, path)) });
      if (files.length > MAX_FILES) throw new Error(`文件夹中的文件超过 ${MAX_FILES} 个，请选择其中的一部分`);
    }
  }
  await collect("");
  if (files.length === 0) throw new Error("文件夹中没有文件");
  return [{ name: baseName(root), files }];
}

/** The core refuses ".." anywhere in a path, even inside a name. */
const storable = (path: string) => path.replace(/\.{2,}/g, ".");

/** What a read of a file or folder that is there fails with. Any other failure leaves the place to the write. */
const EXISTS = /os error 21\b|valid UTF-8|not a regular file/;

/** The inventory leaves out hidden files and the by-products of TeX, such as logs, so those are looked for. */
async function isTaken(workspaceDir: string, place: string, listed: string[]): Promise<boolean> {
  if (listed.some((path) => isWithin(path, place))) return true;
  return readWorkspaceFile(workspaceDir, place).then(
    () => true,
    (error: unknown) => EXISTS.test(String(error)),
  );
}

/** An earlier attachment of the same name is never replaced. */
async function freePlace(workspaceDir: string, name: string): Promise<string> {
  const listed = inventoryFiles(await listInventory(workspaceDir));
  for (let copy = 1; ; copy++) {
    const place = joinPath(FOLDER, copy === 1 ? name : name.replace(/(\.[^.]+)?$/, `-${copy}$1`));
    if (!(await isTaken(workspaceDir, place, listed))) return place;
  }
}

/** The largest file that a stage takes, and the largest picture. */
export interface UploadLimits {
  fileBytes: number;
  imageBytes: number;
}

const megabytes = (bytes: number) => `${Math.round(bytes / 1024 / 1024)} MB`;

function checkSize(name: string, blob: Blob, limits: UploadLimits | undefined) {
  if (!limits) return;
  const image = extensionOf(name) in IMAGE_TYPES;
  const limit = image ? limits.imageBytes : limits.fileBytes;
  if (blob.size > limit) throw new Error(`${name} 超过 ${megabytes(limit)}，${image ? "风格截图" : "文件"}不能更大`);
}

export async function copyIntoWorkspace(
  workspaceDir: string,
  { name, files }: Upload,
  limits?: UploadLimits,
): Promise<Attachment> {
  const place = await freePlace(workspaceDir, storable(name));
  let content = "";
  for (const { path, read } of files) {
    const blob = await read();
    checkSize(path || name, blob, limits);
    content = base64Of(await dataUrlOf(blob));
    await writeWorkspaceBinary(workspaceDir, joinPath(place, storable(path)), content);
  }
  if (files[0]?.path) return { path: `${place}/` };
  const type = IMAGE_TYPES[extensionOf(name)];
  return { path: place, image: type && `data:image/${type};base64,${content}` };
}

const ATTACHMENT_LINE = /^附件：(.+)$/gm;

/** The paths go into the message itself, so that they outlast a compaction, a retry and a branch. */
export function withAttachments(words: string, attachments: Attachment[]): string {
  return [words, attachments.map(({ path }) => `附件：${path}`).join("\n")].filter(Boolean).join("\n\n");
}

export function splitAttachments(message: string): { words: string; paths: string[] } {
  const paths = [...message.matchAll(ATTACHMENT_LINE)].map(([, path]) => path!);
  return { words: message.replace(ATTACHMENT_LINE, "").trim(), paths };
}
