// Snapshots of a deck: copies of its pages and notes in deck-history/, one folder per moment, named so that their
// names sort by time. One is taken before each revision the user asks for, so a revision can be undone.

export const HISTORY_FOLDER = "deck-history";

export interface Snapshot {
  /** The folder's name, "20261228-231405-批注修改前". */
  name: string;
  time: string;
  reason: string;
}

const pad = (value: number) => String(value).padStart(2, "0");

export function snapshotName(at: Date, reason: string): string {
  const day = `${at.getFullYear()}${pad(at.getMonth() + 1)}${pad(at.getDate())}`;
  const time = `${pad(at.getHours())}${pad(at.getMinutes())}${pad(at.getSeconds())}`;
  return `${day}-${time}-${reason.replace(/[^\p{L}\p{N}_-]+/gu, "_").slice(0, 24) || "快照"}`;
}

/** The snapshots among a folder's entries, newest first. */
export function snapshotsOf(names: string[]): Snapshot[] {
  return names
    .flatMap((name) => {
      const parts = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-(.+)$/.exec(name);
      if (!parts) return [];
      const [, year, month, day, hours, minutes, seconds, reason] = parts;
      return [{ name, time: `${year}-${month}-${day} ${hours}:${minutes}:${seconds}`, reason: reason! }];
    })
    .sort((a, b) => b.name.localeCompare(a.name));
}
