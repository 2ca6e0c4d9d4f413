// Which of the palette's items a query leaves, and in what order.

const GROUPS = ["工作舱切换", "当前课题文献", "研究课题", "工作台设置"] as const;

export interface Searchable {
  group: (typeof GROUPS)[number];
  label: string;
  subtitle: string;
  keywords: string;
  /** Left out until something is typed. */
  onlyWhenSearching?: boolean;
}

function matches(item: Searchable, words: string[]): boolean {
  if (words.length === 0) return !item.onlyWhenSearching;
  const text = `${item.label} ${item.subtitle} ${item.keywords}`.toLowerCase();
  return words.every((word) => text.includes(word));
}

/** The items in which every word of the query occurs, by group; groups without any are left out. */
export function searchPalette<Item extends Searchable>(items: Item[], query: string) {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  const found = items.filter((item) => matches(item, words));
  return GROUPS.map((name) => ({ name, items: found.filter((item) => item.group === name) })).filter(
    (group) => group.items.length > 0,
  );
}
