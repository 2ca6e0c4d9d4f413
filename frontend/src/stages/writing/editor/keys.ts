// The keys by which a manuscript refers to things: its labels and its bibliography's entries.

import { withoutComments } from "../session/engine";

export function labelsIn(source: string): string[] {
  return [...withoutComments(source).matchAll(/\\label\{([^{}#]+)\}/g)].map(([, label]) => label!);
}

export function bibEntries(bib: string): { key: string; text: string }[] {
  return bib.split(/^(?=[ \t]*@)/m).flatMap((text) => {
    const key = /^\s*@(?!comment|string|preamble)\w+\s*[{(]\s*([^\s,]+)\s*,/i.exec(text)?.[1];
    return key ? { key, text } : [];
  });
}
