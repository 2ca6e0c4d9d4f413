// The workspace's figure theme: the venue preset, palette, column width, fonts and resolution that every figure of
// its manuscript shares, kept in .nerith/figure_theme.json.

import { invoke } from "./bridge";

export interface FigureTheme {
  venue_preset: string;
  palette: string;
  column_width_mm: number;
  height_ratio: number;
  font_family: string;
  base_font_pt: number;
  title_font_pt: number;
  line_width_pt: number;
  dpi: number;
  accent_colors: string[];
  updated_at_ms: number;
}

export interface FigureThemeView {
  /** False when no theme is saved and the nature preset stands in. */
  configured: boolean;
  path: string;
  theme: FigureTheme;
  available_presets: string[];
  available_palettes: string[];
}

export interface FigureThemeSaved {
  status: "saved";
  path: string;
  theme: FigureTheme;
  hint: string;
}

/** A preset restarts the theme from its own values; the other fields then override it. */
export interface FigureThemeChange {
  venue_preset?: string;
  palette?: string;
  column_width_mm?: number;
  base_font_pt?: number;
  dpi?: number;
}

export function getFigureTheme(workspaceDir: string): Promise<FigureThemeView> {
  return invoke("nerith_figure_theme_get", { workspaceDir });
}

export function saveFigureTheme(workspaceDir: string, input: FigureThemeChange): Promise<FigureThemeSaved> {
  return invoke("nerith_figure_theme_set", { workspaceDir, input });
}
