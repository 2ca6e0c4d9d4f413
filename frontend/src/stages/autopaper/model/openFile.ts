// The one text file that is open in the workshop's editor. The agent works in the same folder, so nothing is written
// over a change that the editor has not seen, and nothing typed is replaced by one.

import { createStore } from "zustand";
import type { EditorPosition } from "@/editor";
import { debounce } from "@/lib/debounce";
import { errorText } from "@/lib/errors";
import { createQueue } from "@/lib/queue";
import { readWorkspaceFile, writeWorkspaceFile } from "@/native/workspace";
import { attempt } from "@/ui";
import { isPreviewed } from "./files";

interface OpenFileState {
  path: string | null;
  /** Null for a file that is not shown as text. */
  text: string | null;
  /** What the disk held when it was last read or written. */
  stored: string | null;
  error: string | null;
  /** Both the user and someone else have changed the file. */
  conflict: boolean;
  reveal: EditorPosition | null;
}

const AUTOSAVE_MS = 800;
const CLOSED: OpenFileState = { path: null, text: null, stored: null, error: null, conflict: false, reveal: null };

export class OpenFile {
  readonly store = createStore(() => CLOSED);
  private readonly inTurn = createQueue();
  private readonly saveSoon = debounce(() => this.save(), AUTOSAVE_MS);

  constructor(
    private readonly workspaceDir: () => string,
    private readonly onSaved: () => void,
  ) {}

  /** Stays with the present file when that cannot be saved. */
  async open(path: string, line?: number) {
    if (!(await this.save())) return;
    await this.inTurn(async () => {
      const content = isPreviewed(path) ? {} : await this.read(path);
      this.store.setState({ ...CLOSED, ...content, path, reveal: line ? { line } : null });
    });
  }

  edit(text: string) {
    this.store.setState({ text });
    this.saveSoon();
  }

  /** Gives whether the disk now holds what the editor shows. */
  async save(): Promise<boolean> {
    this.saveSoon.cancel();
    const written = await attempt("保存失败", () => this.inTurn(() => this.write()));
    return written && !this.store.getState().conflict;
  }

  /** Takes over a change on disk, unless there are edits that are not saved yet. */
  follow() {
    return this.inTurn(async () => {
      const { path, text: shown } = this.store.getState();
      const content = path && shown !== null && (await this.read(path));
      const { text, stored } = this.store.getState();
      if (content && text === stored) this.store.setState(content);
    });
  }

  /** Ends a conflict in favour of the editor's text, or of the disk's. */
  async resolve(keep: "editor" | "disk") {
    const { stored } = await this.read(this.store.getState().path!);
    this.store.setState({ stored, conflict: false, ...(keep === "disk" && { text: stored }) });
    await this.save();
  }

  private read(path: string): Promise<Pick<OpenFileState, "text" | "stored" | "error">> {
    return readWorkspaceFile(this.workspaceDir(), path).then(
      (text) => ({ text, stored: text, error: null }),
      (error: unknown) => ({ text: null, stored: null, error: errorText(error) }),
    );
  }

  private async write() {
    const { path, text, stored } = this.store.getState();
    if (!path || text === null || text === stored) return;
    if ((await this.read(path)).stored !== stored) return this.store.setState({ conflict: true });
    await writeWorkspaceFile(this.workspaceDir(), path, text);
    this.store.setState({ stored: text, conflict: false });
    this.onSaved();
  }
}
