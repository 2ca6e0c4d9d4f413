// Git and GitHub. `dir` is the open project's folder; files are named relative to it.

import { invoke } from "./bridge";

export interface GitFileChange {
  path: string;
  status: "modified" | "added" | "deleted" | "renamed" | "untracked";
  staged: boolean;
}

export interface GitStatus {
  branch: string;
  remote: string | null;
  ahead: number;
  behind: number;
  hasUpstream: boolean;
  hasCommits: boolean;
  changes: GitFileChange[];
  isRepo: boolean;
}

export interface GitLogEntry {
  hash: string;
  shortHash: string;
  message: string;
  author: string;
  date: string;
}

export interface GhStatus {
  installed: boolean;
  authenticated: boolean;
  username: string;
}

export const gitInit = (dir: string) => invoke("git_init", { dir });
/** Gives the folder of the clone. */
export const gitClone = (url: string, directory: string) => invoke<string>("git_clone", { url, directory });

export const gitStatus = (dir: string) => invoke<GitStatus>("git_status", { dir });
export const gitLog = (dir: string, limit = 20) => invoke<GitLogEntry[]>("git_log", { dir, limit });
/** The lines of git's own text graph. */
export const gitGraph = (dir: string, limit = 40) => invoke<string[]>("git_graph", { dir, limit });
export const gitDiff = (dir: string, file: string | null, staged = false) =>
  invoke<string>("git_diff", { dir, file, staged });

export const gitAdd = (dir: string, files: string[]) => invoke("git_add", { dir, files });
export const gitUnstage = (dir: string, files: string[]) => invoke("git_unstage", { dir, files });
/** Gives the new commit's short hash. */
export const gitCommit = (dir: string, message: string) => invoke<string>("git_commit", { dir, message });
export const gitDiscardFile = (dir: string, file: string) => invoke("git_discard_file", { dir, file });
export const gitDiscardAll = (dir: string) => invoke("git_discard_all", { dir });

export const gitAddRemote = (dir: string, url: string, name = "origin") => invoke("git_add_remote", { dir, name, url });
export const gitFetch = (dir: string) => invoke("git_fetch", { dir });
export const gitPull = (dir: string) => invoke("git_pull", { dir });
export const gitPush = (dir: string) => invoke("git_push", { dir });

export const ghCheck = () => invoke<GhStatus>("gh_check");
/** Only starts the sign-in; `ghCheck` tells when it is done. */
export const ghAuthLogin = () => invoke<string>("gh_auth_login");
export const ghCreateRepo = (dir: string, name: string, isPrivate: boolean, description = "") =>
  invoke<{ url: string; name: string }>("gh_create_repo", {
    dir,
    name,
    private: isPrivate,
    description: description || null,
  });
