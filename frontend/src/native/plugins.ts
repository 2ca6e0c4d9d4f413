// Services of the window rather than of the core: native dialogs, the files the user picked in them, and programs
// started for the user. A dialog's answer widens the file scope, so a picked path can be read or written right away.

import { invoke, invokeForBytes } from "./bridge";

export interface FileFilter {
  name: string;
  /** Without the dot. */
  extensions: string[];
}

export interface PickOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

function openDialog<Picked>(options: PickOptions, directory: boolean, multiple: boolean) {
  return invoke<Picked | null>("plugin:dialog|open", { options: { ...options, directory, multiple } });
}

/** Null when the user cancels. */
export const pickFile = (options: PickOptions) => openDialog<string>(options, false, false);

/** Empty when the user cancels. */
export const pickFiles = async (options: PickOptions) => (await openDialog<string[]>(options, false, true)) ?? [];

/** Null when the user cancels. */
export const pickFolder = (title: string) => openDialog<string>({ title }, true, false);

/** Asks where to save, with one filter for the extension of `defaultPath`. Null when the user cancels. */
export function pickSavePath(title: string, defaultPath: string) {
  const extension = /\.([^./]+)$/.exec(defaultPath)?.[1];
  const filters = extension ? [{ name: extension.toUpperCase(), extensions: [extension] }] : [];
  return invoke<string | null>("plugin:dialog|save", { options: { title, defaultPath, filters } });
}

export const readPickedFile = (path: string) => invokeForBytes("plugin:fs|read_file", { path });

export const listPickedFolder = (path: string) =>
  invoke<{ name: string; isDirectory: boolean; isFile: boolean }[]>("plugin:fs|read_dir", { path });

export const readPickedText = (path: string) => invoke<string>("plugin:fs|read_text_file", { path });

export const writePickedFile = (path: string, data: Uint8Array) => invoke("plugin:fs|write_file", { path, data });

export const writePickedText = (path: string, data: string) => invoke("plugin:fs|write_text_file", { path, data });

/** Asks where to save and writes `content` there. Gives the path, or null when the user cancels. */
export async function saveAs(title: string, defaultPath: string, content: string | Uint8Array) {
  const path = await pickSavePath(title, defaultPath);
  if (path) await (typeof content === "string" ? writePickedText(path, content) : writePickedFile(path, content));
  return path;
}

export const normalizePath = (path: string) => invoke<string>("plugin:path|normalize", { path });

/** Opens an http, https, mailto or tel address in the system's own program. */
export const openExternalUrl = (url: string) => invoke("plugin:shell|open", { path: url });

interface ProgramOutput {
  code: number | null;
  stdout: string;
  stderr: string;
}

async function execute(program: string, args: string[], options: { cwd?: string } = {}) {
  const { code, stderr } = await invoke<ProgramOutput>("plugin:shell|execute", { program, args, options });
  if (code !== 0) throw new Error(stderr.trim() || `${program} 未能正常启动`);
}

/** Shows a folder in the system's file manager. */
export const showFolder = async (folder: string) => execute("xdg-open", [await normalizePath(folder)]);

/** Starts a terminal window in a folder of the open project. */
export const openTerminal = async (folder: string) =>
  execute("x-terminal-emulator", [], { cwd: await normalizePath(folder) });
