// Files of the open project. Paths are absolute or relative to the project root; the core refuses all others.

import { invoke, invokeForBytes, nativeEvent } from "./bridge";

export interface FileNode {
  name: string;
  /** Relative to the folder that was listed. */
  path: string;
  type: "directory" | "file";
  children?: FileNode[];
}

export interface FileChange {
  /** Relative to the watched folder. */
  path: string;
  kind: "create" | "modify" | "remove" | "rename" | "other" | "unknown";
}

const encoding = "utf-8";

export const setProjectPath = (path: string) => invoke("set_project_path", { path });
export const getFileTree = (dir: string) => invoke<FileNode[]>("get_file_tree", { dir });
export const readFile = (path: string) => invoke<string>("read_file", { path });
export const writeFile = (path: string, content: string) => invoke("write_file", { path, content, encoding });
export const createFile = (path: string) => invoke("create_file", { path, encoding });
export const createDirectory = (path: string) => invoke("create_directory", { path });
export const renamePath = (oldPath: string, newPath: string) => invoke("rename_path", { oldPath, newPath });
export const deletePath = (path: string) => invoke("delete_path", { path });
export const readBinaryFile = (path: string) => invokeForBytes("read_binary_file", { path });
export const writeBinaryFile = (path: string, bytes: Uint8Array) => invoke("write_binary_file", { path, bytes });

export const watchDirectory = (path: string) => invoke("watch_directory", { path });
export const stopWatch = () => invoke("stop_watch");
export const onFileChanged = nativeEvent<FileChange>("file-changed");

export const isMissingFileError = (error: unknown) => /os error 2\b|No such file/.test(String(error));
