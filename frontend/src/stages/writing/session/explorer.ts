// The project's file tree and the changes that the user makes to it. Each change throws the core's refusal.

import { createStore } from "zustand";
import { flattenTree, isFolder } from "@/files/tree";
import { errorText } from "@/lib/errors";
import { tidyPath } from "@/lib/paths";
import {
  createDirectory,
  createFile,
  deletePath,
  getFileTree,
  readBinaryFile,
  renamePath,
  writeBinaryFile,
  type FileNode,
} from "@/native/files";
import type { Buffers } from "./buffers";
import type { ProjectFolder } from "./folder";

interface Listing {
  nodes: FileNode[];
  /** The path of every file, without the folders. */
  files: string[];
  error: string | null;
}

const BY_PRODUCT =
  /\.(aux|log|out|fls|fdb_latexmk|synctex\.gz|synctex\(busy\)|toc|lof|lot|blg|nav|snm|vrb|bcf|run\.xml|xdv)$/;

/** Leaves out what TeX writes beside a source of the same name, and only that: a data file may end in ".log" too. */
function withoutByProducts(nodes: FileNode[]): FileNode[] {
  const names = new Set(nodes.map((node) => node.name));
  return nodes
    .filter(({ name }) => !BY_PRODUCT.test(name) || !names.has(name.replace(BY_PRODUCT, ".tex")))
    .map((node) => (node.children ? { ...node, children: withoutByProducts(node.children) } : node));
}

export class Explorer {
  readonly store = createStore<Listing>(() => ({ nodes: [], files: [], error: null }));
  private latestLoad = 0;

  constructor(
    private readonly folder: ProjectFolder,
    private readonly buffers: Buffers,
  ) {}

  get files(): string[] {
    return this.store.getState().files;
  }

  async load() {
    const load = ++this.latestLoad;
    const nodes = withoutByProducts(await this.folder.run(getFileTree));
    const files = flattenTree(nodes).flatMap((node) => (isFolder(node) ? [] : node.path));
    if (load === this.latestLoad) this.store.setState({ nodes, files, error: null });
  }

  /** A failure shows in the panel, above the last good tree. */
  reload(): Promise<void> {
    return this.load().catch((error) => this.store.setState({ error: errorText(error) }));
  }

  /** The project's own file that TeX means by `named`, which may be absolute and may have its links resolved. */
  locate(named: string): string | null {
    const path = tidyPath(named);
    if (!path.startsWith("/")) return this.files.includes(path) ? path : null;
    const byLength = this.files.filter((file) => path.endsWith(`/${file}`)).sort((a, b) => b.length - a.length);
    return byLength[0] ?? null;
  }

  async create(path: string, type: FileNode["type"]) {
    await this.folder.run(() => (type === "file" ? createFile : createDirectory)(this.folder.absolute(path)));
    await this.reload();
  }

  async move(from: string, to: string) {
    const { folder } = this;
    await this.buffers.move(from, to, () => folder.run(() => renamePath(folder.absolute(from), folder.absolute(to))));
    await this.reload();
  }

  async remove(path: string) {
    await this.folder.run(() => deletePath(this.folder.absolute(path)));
    this.buffers.drop(path);
    await this.reload();
  }

  /** Makes a copy beside the original, under the first free name. */
  async duplicate(node: FileNode) {
    await this.buffers.saveAll();
    await this.load();
    const copy = this.freeCopyPath(node);
    for (const entry of flattenTree([node])) await this.copyEntry(entry, copy + entry.path.slice(node.path.length));
    await this.reload();
  }

  private freeCopyPath(node: FileNode): string {
    const taken = new Set(flattenTree(this.store.getState().nodes).map(({ path }) => path));
    const ending = isFolder(node) ? "" : (/(?<=[^/])\.[^./]+$/.exec(node.path)?.[0] ?? "");
    const stem = node.path.slice(0, node.path.length - ending.length);
    for (let count = 1; ; count++) {
      const path = `${stem}-copy${count > 1 ? count : ""}${ending}`;
      if (!taken.has(path)) return path;
    }
  }

  private copyEntry(entry: FileNode, to: string) {
    const { folder } = this;
    return folder.run(async () => {
      if (isFolder(entry)) return createDirectory(folder.absolute(to));
      return writeBinaryFile(folder.absolute(to), await readBinaryFile(folder.absolute(entry.path)));
    });
  }
}
