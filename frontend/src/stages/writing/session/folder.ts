// The open project's folder, and the only way the stage reaches it. The core has one project root, which the other
// stages move to the research project's folder. So calls wait while this stage is hidden, and each first sets the root.

import { createStore } from "zustand";
import { tidyPath } from "@/lib/paths";
import { isMissingFileError, readFile, setProjectPath, writeFile } from "@/native/files";

export const stageShown = createStore(() => false);

function whenShown(): Promise<void> {
  if (stageShown.getState()) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = stageShown.subscribe((shown) => {
      if (!shown) return;
      stop();
      resolve();
    });
  });
}

const isOutsideRoot = (error: unknown) => String(error).includes("Access denied");

/** A path inside the project in its plain form. One that leaves the project is refused. */
export function projectPath(path: string): string {
  const tidy = tidyPath(path);
  if (/^(\/|\.\.(\/|$))/.test(tidy)) throw new Error(`路径不在当前工程内: ${path}`);
  return tidy;
}

export class ProjectFolder {
  closed = false;

  constructor(readonly path: string) {}

  absolute(file: string): string {
    const inside = projectPath(file);
    return inside ? `${this.path}/${inside}` : this.path;
  }

  /** Tries once more when the root was moved between setting it and the call. */
  run<Reply>(call: (folder: string) => Promise<Reply>): Promise<Reply> {
    return this.attempt(call).catch((error) => (isOutsideRoot(error) ? this.attempt(call) : Promise.reject(error)));
  }

  read(file: string): Promise<string> {
    return this.run(() => readFile(this.absolute(file)));
  }

  /** Null when there is no such file. */
  readIfPresent(file: string): Promise<string | null> {
    return this.read(file).catch((error) => (isMissingFileError(error) ? null : Promise.reject(error)));
  }

  write(file: string, text: string): Promise<void> {
    return this.run(() => writeFile(this.absolute(file), text));
  }

  private async attempt<Reply>(call: (folder: string) => Promise<Reply>): Promise<Reply> {
    await whenShown();
    if (this.closed) throw new Error("工作区已切换");
    await setProjectPath(this.path);
    return call(this.path);
  }
}
