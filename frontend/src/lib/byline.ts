// Naming a paper's authors and origin in little space.

export function shortAuthors(authors: readonly string[]): string {
  return authors.length > 2 ? `${authors[0]} 等` : authors.join("; ");
}

/** Authors, year and venue on one line. */
export function byline({ authors, year, venue }: { authors: string[]; year: number | null; venue: string }): string {
  return [shortAuthors(authors), year, venue].filter(Boolean).join(" · ");
}
