// The open tabs and their text. Typed text is saved after a pause and stays here until it is safely on disk: a save
// that fails keeps it, and a save never overwrites what someone else wrote without the user's say.

import { createStore } from "zustand";
import type { EditorPosition } from "@/editor";
import { fileKind } from "@/files/tree";
import { debounce } from "@/lib/debounce";
import { errorText } from "@/lib/errors";
import { isWithin } from "@/lib/paths";
import { createQueue } from "@/lib/queue";
import { unique } from "@/lib/values";
import type { ProjectFolder } from "./folder";

export interface Buffer {
  text: string;
  /** What the disk held when we last read or wrote it; null once the user has chosen to restore a deleted file. */
  saved: string | null;
  /** Set while the disk differs from `saved` under unsaved edits. A null `disk` is a deleted file. */
  conflict: { disk: string | null } | null;
  saveError: string | null;
}

interface Tabs {
  paths: string[];
  active: string | null;
  /** By path. Pictures and PDFs have a tab but no buffer. */
  buffers: ReadonlyMap<string, Buffer>;
  reveal: EditorPosition | null;
}

const AUTOSAVE_MS = 2000;

export const isDirty = (buffer: Buffer | undefined) => buffer !== undefined && buffer.text !== buffer.saved;
const isText = (path: string) => !["image", "pdf"].includes(fileKind(path));
const fromDisk = (text: string): Buffer => ({ text, saved: text, conflict: null, saveError: null });

export class Buffers {
  readonly store = createStore<Tabs>(() => ({ paths: [], active: null, buffers: new Map(), reveal: null }));
  /** Reads, writes and moves take turns, so none of them sees another half done. */
  private readonly inTurn = createQueue();
  private readonly autosave = debounce(() => this.saveAll(), AUTOSAVE_MS);

  constructor(
    private readonly folder: ProjectFolder,
    private readonly onSaved: () => void,
  ) {}

  get(path: string): Buffer | undefined {
    return this.store.getState().buffers.get(path);
  }

  unsavedPaths(): string[] {
    return this.store.getState().paths.filter((path) => isDirty(this.get(path)));
  }

  /** What the user sees of a file, whether or not it is open. */
  async textOf(path: string): Promise<string> {
    return this.get(path)?.text ?? this.folder.read(path);
  }

  /** Gives a file a tab without taking the user away from the one on show. */
  async hold(path: string) {
    if (isText(path) && !this.get(path)) await this.inTurn(() => this.load(path));
    this.store.setState(({ paths, active }) => ({ paths: unique([...paths, path]), active: active ?? path }));
  }

  async open(path: string, reveal: EditorPosition | null = null) {
    await this.hold(path);
    this.store.setState({ active: path, reveal });
  }

  edit(path: string, text: string) {
    this.update(path, { text });
    this.autosave();
  }

  /** Tells whether the file's text is now on disk. */
  async save(path: string): Promise<boolean> {
    while (isDirty(this.get(path))) {
      if (!(await this.inTurn(() => this.write(path)))) return false;
    }
    return true;
  }

  async saveAll(): Promise<boolean> {
    this.autosave.cancel();
    return (await Promise.all(this.unsavedPaths().map((path) => this.save(path)))).every(Boolean);
  }

  /** Takes in changes on disk at or below `changed`, or without it in every open file. */
  async syncWithDisk(changed?: string) {
    const paths = [...this.store.getState().buffers.keys()].filter((path) => !changed || isWithin(path, changed));
    // A file that cannot be read right now keeps its tab; its next save reports the cause.
    await Promise.all(paths.map((path) => this.inTurn(() => this.compareWithDisk(path)).catch(() => {})));
  }

  async resolveConflict(path: string, keep: "mine" | "disk") {
    const disk = this.get(path)?.conflict?.disk;
    if (disk === undefined) return;
    if (keep === "disk") return this.adopt(path, disk);
    this.update(path, { saved: disk, conflict: null });
    await this.save(path);
  }

  /** Closes the tabs at or below `path`, with whatever is unsaved in them. */
  drop(path: string) {
    this.store.setState(({ paths, active, buffers }) => {
      const left = paths.filter((open) => !isWithin(open, path));
      const neighbour = left[Math.min(paths.indexOf(active ?? ""), left.length - 1)] ?? null;
      return {
        paths: left,
        active: active && left.includes(active) ? active : neighbour,
        buffers: new Map([...buffers].filter(([open]) => !isWithin(open, path))),
        reveal: null,
      };
    });
  }

  /** Runs `rename` between saves and lets the tabs follow. */
  move(from: string, to: string, rename: () => Promise<void>) {
    const moved = (path: string) => (isWithin(path, from) ? to + path.slice(from.length) : path);
    return this.inTurn(async () => {
      await rename();
      this.store.setState(({ paths, active, buffers }) => ({
        paths: paths.map(moved),
        active: active && moved(active),
        buffers: new Map([...buffers].map(([path, buffer]) => [moved(path), buffer])),
      }));
    });
  }

  close() {
    this.autosave.cancel();
  }

  private put(path: string, buffer: Buffer) {
    this.store.setState(({ buffers }) => ({ buffers: new Map(buffers).set(path, buffer) }));
  }

  private update(path: string, change: Partial<Buffer>) {
    const buffer = this.get(path);
    if (buffer) this.put(path, { ...buffer, ...change });
  }

  private async load(path: string) {
    if (!this.get(path)) this.put(path, fromDisk(await this.folder.read(path)));
  }

  private adopt(path: string, disk: string | null) {
    if (disk === null) this.drop(path);
    else this.put(path, fromDisk(disk));
  }

  /** Goes by content, not by time: our own save changes nothing, and an edit right after it is still seen. */
  private async compareWithDisk(path: string) {
    const disk = await this.folder.readIfPresent(path);
    const buffer = this.get(path);
    if (!buffer) return;
    if (disk === buffer.saved) return void (buffer.conflict && this.update(path, { conflict: null }));
    if (isDirty(buffer) && disk !== buffer.text) this.update(path, { conflict: { disk } });
    else this.adopt(path, disk);
  }

  private async write(path: string): Promise<boolean> {
    try {
      await this.compareWithDisk(path);
      const buffer = this.get(path);
      if (!buffer || !isDirty(buffer)) return true;
      if (buffer.conflict) return false;
      await this.folder.write(path, buffer.text);
      this.update(path, { saved: buffer.text, saveError: null });
      this.onSaved();
      return true;
    } catch (error) {
      this.update(path, { saveError: errorText(error) });
      return false;
    }
  }
}
