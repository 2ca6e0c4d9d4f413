// The Word formatting profiles the user keeps: those taken from templates, and which one is in force. No profile in
// force means the built-in one.

import { isRecord } from "@/lib/values";
import type { FormatProfile } from "@/native/docxAudit";
import { storedJson } from "./stored";

export interface WordProfiles {
  profiles: FormatProfile[];
  activeId: string | null;
}

const isProfile = (raw: unknown): raw is FormatProfile =>
  isRecord(raw) && typeof raw.id === "string" && typeof raw.name === "string" && typeof raw.shortLabel === "string";

function readProfiles(raw: unknown): WordProfiles {
  if (!isRecord(raw)) return { profiles: [], activeId: null };
  const profiles = Array.isArray(raw.profiles) ? raw.profiles.filter(isProfile) : [];
  const activeId = profiles.some(({ id }) => id === raw.activeId) ? (raw.activeId as string) : null;
  return { profiles, activeId };
}

export const wordProfiles = storedJson("orvanta-word-profiles-v1", readProfiles);

/** The profile in force, or null for the built-in one. */
export function activeWordProfile(): FormatProfile | null {
  const { profiles, activeId } = wordProfiles.read();
  return profiles.find(({ id }) => id === activeId) ?? null;
}

/** Keeps the profile, replacing one of the same id, and puts it in force. */
export function keepWordProfile(profile: FormatProfile): WordProfiles {
  const { profiles } = wordProfiles.read();
  const next = { profiles: [...profiles.filter(({ id }) => id !== profile.id), profile], activeId: profile.id };
  wordProfiles.write(next);
  return next;
}

export function chooseWordProfile(activeId: string | null): WordProfiles {
  const next = { ...wordProfiles.read(), activeId };
  wordProfiles.write(readProfiles(next));
  return readProfiles(next);
}

export function dropWordProfile(id: string): WordProfiles {
  const { profiles, activeId } = wordProfiles.read();
  const next = {
    profiles: profiles.filter((profile) => profile.id !== id),
    activeId: activeId === id ? null : activeId,
  };
  wordProfiles.write(next);
  return next;
}
