// Taking data out of a model's reply, which may think aloud, wrap its JSON in prose or break off in the middle.

import { clamp, parseJson } from "./values";

const MAX_RESTARTS = 64;
const MAX_REPAIRS = 6;
const CLOSERS: Record<string, string> = { "{": "}", "[": "]" };
const FENCE_OPENING = /```(?:json)?(?:[ \t]*\r?\n|(?=[{[]))/gi;

const parses = (text: string) => parseJson(text) !== undefined;

interface Scan {
  /** Where the value ends; null when the text ends first. */
  end: number | null;
  /** What would close the brackets still open. */
  closing: string;
  inString: boolean;
}

function scanValue(text: string, start: number): Scan {
  const open: string[] = [];
  let inString = false;
  for (let at = start; at < text.length; at++) {
    const character = text[at]!;
    if (inString && character === "\\") at++;
    else if (character === '"') inString = !inString;
    else if (inString) continue;
    else if (CLOSERS[character]) open.push(CLOSERS[character]);
    else if (character === "}" || character === "]") {
      open.pop();
      if (open.length === 0) return { end: at + 1, closing: "", inString };
    }
  }
  return { end: null, closing: open.reverse().join(""), inString };
}

function closeString(text: string): string {
  return text.replace(/(?<!\\)((?:\\\\)*)\\(?:u[\da-f]{0,3})?$/i, "$1") + '"';
}

const TAIL_REPAIRS: [RegExp, string][] = [
  [/\btru$/, "true"],
  [/\bfals?$/, "false"],
  [/\bnul$/, "null"],
  [/,$/, ""],
  [/"(?:[^"\\]|\\.)*"\s*:\s*[^\s"{}[\],]*$/, ""],
  [/(?<=[{,]\s*)"(?:[^"\\]|\\.)*"$/, ""],
];

/** Completes a value that was cut off, giving up its unfinished end piece by piece. */
function repair(fragment: string): string | null {
  let text = fragment.split("```")[0]!.trimEnd();
  if (scanValue(text, 0).inString) text = closeString(text);
  for (let repairs = 0; repairs <= MAX_REPAIRS; repairs++) {
    const closed = text + scanValue(text, 0).closing;
    if (parses(closed)) return closed;
    const step = TAIL_REPAIRS.find(([pattern]) => pattern.test(text));
    if (!step) break;
    text = text.replace(...step).trimEnd();
  }
  return null;
}

function nextOpening(text: string, from: number): number {
  const found = text.slice(from).search(/[{[]/);
  return found < 0 ? -1 : from + found;
}

/** The value that opens at `start`, when it is sound, and where reading goes on after it. */
function valueAt(text: string, start: number, recover: boolean): { json: string; end: number } | null {
  const { end } = scanValue(text, start);
  if (end !== null) return parses(text.slice(start, end)) ? { json: text.slice(start, end), end } : null;
  const json = recover ? repair(text.slice(start)) : null;
  const fence = text.indexOf("```", start);
  return json ? { json, end: fence < 0 ? text.length : fence } : null;
}

function fencedValues(text: string, recover: boolean): string[] {
  const values: string[] = [];
  let resume = 0;
  for (const fence of text.matchAll(FENCE_OPENING)) {
    // What looks like an opening may close the block before, or stand inside one of its strings.
    if (fence.index < resume) continue;
    const body = fence.index + fence[0].length;
    const start = nextOpening(text, body);
    const value = start < 0 || text.slice(body, start).includes("```") ? null : valueAt(text, start, recover);
    if (value) values.push(value.json);
    const closing = text.indexOf("```", value?.end ?? body);
    resume = closing < 0 ? text.length : closing + 1;
  }
  return values;
}

function bareValues(text: string, recover: boolean): string[] {
  const values: string[] = [];
  let restarts = 0;
  for (let start = nextOpening(text, 0); start >= 0 && restarts <= MAX_RESTARTS;) {
    const value = valueAt(text, start, recover);
    if (value) values.push(value.json);
    else restarts++;
    start = nextOpening(text, value?.end ?? start + 1);
  }
  return values;
}

/** The JSON text in a reply, or the reply without its thinking when it holds none. */
export function extractJsonBlock(reply: string, recoverTruncated = true): string {
  const text = reply.replace(/<think>[\s\S]*?(?:<\/think>|$)/g, "").trim();
  const fenced = fencedValues(text, recoverTruncated).at(-1);
  if (fenced) return fenced;
  const bare = bareValues(text, recoverTruncated);
  // "[1, 2]" in prose is a citation rather than the answer.
  return bare.findLast((value) => !/^\[\s*-?\d+(?:\s*,\s*-?\d+)*\s*\]$/.test(value)) ?? bare.at(-1) ?? text;
}

/** A score from 1 to 10, also from a model that counted to 100. */
export function normaliseScore(score: number): number {
  if (!Number.isFinite(score)) return 5;
  return clamp(Math.round(score > 10 ? score / 10 : score), 1, 10);
}
