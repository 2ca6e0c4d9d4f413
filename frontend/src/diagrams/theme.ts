// What a diagram takes from the workspace's figure theme: its font, its first accent and its base size.

import { clamp, isFiniteNumber, isRecord, isStringArray } from "@/lib/values";

export const DEFAULT_FONT = "Arial, Helvetica, 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif";

export interface DiagramTheme {
  fontFamily: string;
  accents: string[];
  /** In CSS pixels. */
  fontSize: number;
}

export function diagramTheme(theme: unknown): DiagramTheme {
  const given = isRecord(theme) ? theme : {};
  const font = typeof given.font_family === "string" && given.font_family.trim() ? given.font_family : DEFAULT_FONT;
  const base = isFiniteNumber(given.base_font_pt) ? given.base_font_pt : 9;
  return {
    fontFamily: font,
    accents: isStringArray(given.accent_colors) ? given.accent_colors : [],
    fontSize: Math.round(clamp(base * 1.45, 11, 16)),
  };
}
