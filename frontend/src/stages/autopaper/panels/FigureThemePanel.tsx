// The workspace's figure theme, which every figure the agent draws for the manuscript follows.

import { useEffect, useState } from "react";
import { getFigureTheme, saveFigureTheme, type FigureThemeChange, type FigureThemeView } from "@/native/figures";
import { Badge, Button, Field, Input, reportError, SectionLabel, Select, toast } from "@/ui";

/** The form's values as typed; an empty number is left to the preset. */
interface Draft {
  venue_preset: string;
  palette: string;
  column_width_mm: string;
  base_font_pt: string;
  dpi: string;
}

/** The numbers the form edits, within the bounds the core holds them to. */
const NUMBERS = [
  { key: "column_width_mm", label: "栏宽 (mm)", min: 45, max: 260, step: 1 },
  { key: "base_font_pt", label: "正文字号 (pt)", min: 5, max: 16, step: 0.5 },
  { key: "dpi", label: "分辨率 (dpi)", min: 150, max: 600, step: 50 },
] as const;

function draftOf({ theme }: FigureThemeView): Draft {
  return {
    venue_preset: theme.venue_preset,
    palette: theme.palette,
    column_width_mm: String(theme.column_width_mm),
    base_font_pt: String(theme.base_font_pt),
    dpi: String(theme.dpi),
  };
}

/** What to save: a preset only when another was chosen, since choosing one drops every earlier adjustment. */
function changeOf(draft: Draft, saved: FigureThemeView): FigureThemeChange {
  const number = (text: string) => (text.trim() === "" || !Number.isFinite(Number(text)) ? undefined : Number(text));
  const dpi = number(draft.dpi);
  return {
    ...(draft.venue_preset !== saved.theme.venue_preset && { venue_preset: draft.venue_preset }),
    ...(draft.palette && { palette: draft.palette }),
    ...(number(draft.column_width_mm) !== undefined && { column_width_mm: number(draft.column_width_mm) }),
    ...(number(draft.base_font_pt) !== undefined && { base_font_pt: number(draft.base_font_pt) }),
    ...(dpi !== undefined && { dpi: Math.round(dpi) }),
  };
}

function useFigureTheme(dir: string) {
  const [view, setView] = useState<FigureThemeView | null>(null);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let current = true;
    getFigureTheme(dir)
      .then((loaded) => {
        if (!current) return;
        setView(loaded);
        setDraft(draftOf(loaded));
      })
      .catch((error) => reportError("读取图表视觉主题失败", error));
    return () => {
      current = false;
    };
  }, [dir]);

  async function save() {
    if (!view || !draft) return;
    setSaving(true);
    try {
      const saved = await saveFigureTheme(dir, changeOf(draft, view));
      const next = { ...view, configured: true, theme: saved.theme };
      setView(next);
      setDraft(draftOf(next));
      toast.success("已保存全局图表视觉主题 (.nerith/figure_theme.json)");
    } catch (error) {
      reportError("保存图表视觉主题失败", error);
    }
    setSaving(false);
  }

  return { view, draft, setDraft, saving, save };
}

export function FigureThemePanel({ dir }: { dir: string }) {
  const { view, draft, setDraft, saving, save } = useFigureTheme(dir);
  if (!view || !draft) return null;
  const edit = (change: Partial<Draft>) => setDraft({ ...draft, ...change });
  const choose = (venue_preset: string) =>
    // A new preset brings its own palette, width, size and resolution unless they are set again here.
    edit(
      venue_preset === view.theme.venue_preset
        ? draftOf(view)
        : { venue_preset, palette: "", column_width_mm: "", base_font_pt: "", dpi: "" },
    );
  const options = (names: string[]) => names.map((name) => ({ value: name, label: name }));
  return (
    <section aria-label="图表视觉主题" className="border-t p-4">
      <SectionLabel>图表视觉主题 {!view.configured && <Badge>未设置 · 默认 nature</Badge>}</SectionLabel>
      <div className="mt-2 grid grid-cols-[repeat(auto-fill,minmax(140px,1fr))] gap-3">
        <Field label="期刊预设">
          <Select
            label="期刊预设"
            value={draft.venue_preset}
            options={options(view.available_presets)}
            onChange={choose}
          />
        </Field>
        <Field label="配色">
          <Select
            label="配色"
            value={draft.palette || null}
            placeholder="随预设"
            options={options(view.available_palettes)}
            onChange={(palette) => edit({ palette })}
          />
        </Field>
        {NUMBERS.map(({ key, label, ...range }) => (
          <Field key={key} label={label}>
            <Input
              type="number"
              {...range}
              placeholder="随预设"
              value={draft[key]}
              onChange={(event) => edit({ [key]: event.target.value })}
            />
          </Field>
        ))}
      </div>
      <div className="mt-3 flex items-center gap-3">
        <ul aria-label="强调色" className="flex gap-1">
          {view.theme.accent_colors.map((color, index) => (
            <li key={index} title={color} className="size-4 rounded-sm border" style={{ background: color }} />
          ))}
        </ul>
        <Button size="sm" variant="primary" busy={saving} className="ml-auto" onClick={() => void save()}>
          保存主题
        </Button>
      </div>
    </section>
  );
}
