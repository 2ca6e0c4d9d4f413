// Adding a paper's entry to a BibTeX file, once and under a key of its own.

import type { PaperMetadata } from "@/native/literature";
import { bibEntries } from "../editor/keys";

const letters = (text: string) => text.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
const fieldOf = (entry: string, name: string) =>
  new RegExp(`\\b${name}\\s*=([^]*?)(,\\s*\\w+\\s*=|$)`, "i").exec(entry)?.[1] ?? "";

function describes(entry: string, { doi, title }: Pick<PaperMetadata, "doi" | "title">): boolean {
  const matches = (name: string, value: string | null) => !!value && letters(fieldOf(entry, name)) === letters(value);
  return matches("doi", doi) || matches("title", title);
}

export function withCitation(bib: string, paper: Pick<PaperMetadata, "doi" | "title" | "bibtex">) {
  const entries = bibEntries(bib);
  const known = entries.find((entry) => describes(entry.text, paper));
  if (known) return { bib, key: known.key };

  const wanted = bibEntries(paper.bibtex)[0]?.key;
  if (!wanted) throw new Error("这篇文献没有 BibTeX 条目");
  const taken = new Set(entries.map((entry) => entry.key.toLowerCase()));
  let key = wanted;
  for (let count = 2; taken.has(key.toLowerCase()); count++) key = `${wanted}-${count}`;
  const entry = paper.bibtex.trim().replace(/\{\s*[^\s,]+/, () => `{${key}`);
  return { bib: `${[bib.trimEnd(), entry].filter(Boolean).join("\n\n")}\n`, key };
}
