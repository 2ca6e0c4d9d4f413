// Shell sessions on a pseudo-terminal.

import { invoke, nativeEvent } from "./bridge";

/** Gives the id of the new terminal. */
export const spawnPty = (cwd: string, cols: number, rows: number, shell: string | null = null) =>
  invoke<string>("spawn_pty", { cwd, cols, rows, shell });
export const writePty = (id: string, data: string) => invoke("write_pty", { id, data });
export const resizePty = (id: string, cols: number, rows: number) => invoke("resize_pty", { id, cols, rows });
export const killPty = (id: string) => invoke("kill_pty", { id });

export const onPtyOutput = nativeEvent<{ id: string; data: string }>("pty-output");
export const onPtyExit = nativeEvent<{ id: string; code: number }>("pty-exit");
