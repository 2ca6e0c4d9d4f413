// Running text out of a PDF's lines, and the way back from a quotation to the pieces of a page that hold it.

/** Mends the words that typesetting broke at line ends: hyphenated English ones, and Chinese ones. */
export function joinLines(text: string): string {
  return text
    .replaceAll("\0", "")
    .replace(/[ \t]*\n[ \t]*/g, "\n")
    .replace(/(?<=\p{Ll})-\n(?=\p{Ll})/gu, "")
    .replace(/(?<=\p{Script=Han})\n(?=\p{Script=Han})/gu, "")
    .trim();
}

export interface TextPosition {
  piece: number;
  offset: number;
}

/** Only letters and digits are compared: spacing, hyphens and ligatures differ between a page and its quotation. */
const comparable = (text: string) =>
  text
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]/gu, "");

export function containsQuote(text: string, quote: string): boolean {
  return comparable(quote) !== "" && comparable(text).includes(comparable(quote));
}

const PROBE_CHARS = 24;

/** The whole quotation or else, since a snippet may be cut or run over the page's end, its first run that is there. */
function findRun(haystack: string, quote: string): [from: number, to: number] | null {
  const whole = haystack.indexOf(quote);
  if (whole >= 0) return [whole, whole + quote.length];
  for (let at = 0; at + PROBE_CHARS <= quote.length; at += PROBE_CHARS / 2) {
    const from = haystack.indexOf(quote.slice(at, at + PROBE_CHARS));
    if (from < 0) continue;
    let length = PROBE_CHARS;
    while (at + length < quote.length && haystack[from + length] === quote[at + length]) length++;
    return [from, from + length];
  }
  return null;
}

/** Where `quote` stands among the text pieces of a page; the end is exclusive. */
export function locateQuote(pieces: readonly string[], quote: string): [TextPosition, TextPosition] | null {
  let haystack = "";
  const origins: (TextPosition & { length: number })[] = [];
  pieces.forEach((text, piece) => {
    let offset = 0;
    for (const character of text) {
      haystack += comparable(character);
      while (origins.length < haystack.length) origins.push({ piece, offset, length: character.length });
      offset += character.length;
    }
  });
  const wanted = comparable(quote);
  const run = wanted ? findRun(haystack, wanted) : null;
  if (!run) return null;
  const [first, last] = [origins[run[0]]!, origins[run[1] - 1]!];
  return [
    { piece: first.piece, offset: first.offset },
    { piece: last.piece, offset: last.offset + last.length },
  ];
}
