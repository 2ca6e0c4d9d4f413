// Times as the user reads them.

const MOMENT = new Intl.DateTimeFormat("zh-CN", { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });

/** Month, day and time of day. */
export const formatMoment = (milliseconds: number) => MOMENT.format(milliseconds);

/** The local date as YYYY-MM-DD. */
export function isoDay(date: Date): string {
  return [date.getFullYear(), date.getMonth() + 1, date.getDate()].map((n) => String(n).padStart(2, "0")).join("-");
}
