import { expect, test } from "vitest";
import { normalizeSvg } from "./normalize";
import { renderDiagram } from "./renderDiagram";
import { diagramTheme } from "./theme";

test("a drawing is cut to its root and gets a namespace, a view box and a pixel size", () => {
  const cases: [string, [number, number], string][] = [
    [
      `<?xml version="1.0"?>\n<svg viewBox="0 0 100.2 50"><g/></svg>`,
      [960, 540],
      `<svg height="50" width="101" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100.2 50"><g/></svg>`,
    ],
    [
      `<svg width="100%" style="max-width: 300px;"></svg>`,
      [960, 540],
      `<svg height="540" viewBox="0 0 960 540" xmlns="http://www.w3.org/2000/svg" width="960"></svg>`,
    ],
    [
      `<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0 0' width='320' height='240'/>`,
      [320, 240],
      `<svg xmlns='http://www.w3.org/2000/svg' viewBox="0 0 320 240" width="320" height="240"/>`,
    ],
  ];
  for (const [markup, fallback, expected] of cases) expect(normalizeSvg(markup, fallback)).toBe(expected);
  expect(() => normalizeSvg("<html/>", [1, 1])).toThrow("<svg");
});

test("the theme gives the font, the accents and a font size held to 11 to 16 pixels", () => {
  expect(diagramTheme(undefined)).toEqual({
    fontFamily: "Arial, Helvetica, 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif",
    accents: [],
    fontSize: 13,
  });
  expect(diagramTheme({ base_font_pt: 5, font_family: "Inter", accent_colors: ["#E64B35"] })).toEqual({
    fontFamily: "Inter",
    accents: ["#E64B35"],
    fontSize: 11,
  });
  expect(diagramTheme({ base_font_pt: 16 }).fontSize).toBe(16);
});

test("an ECharts option is drawn at a held size with the theme's colours, without animation", async () => {
  const option = { xAxis: { data: ["a", "b"] }, yAxis: {}, series: [{ type: "bar", data: [3, 5] }] };
  const theme = { accent_colors: ["#E64B35", "#4DBBD5"] };
  const { svg_markup } = await renderDiagram({ engine: " ECharts ", option, width: 100, height: 5000, theme });
  expect(svg_markup).toMatch(/^<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  expect(svg_markup).toContain('width="320"');
  expect(svg_markup).toContain('height="1800"');
  expect(svg_markup).toContain("#E64B35");
  expect(svg_markup).not.toContain("<animate");
});

test("what cannot be drawn is refused with its reason", async () => {
  await expect(renderDiagram({ engine: "mermaid", code: "%%{init: {'theme': 'dark'}}%%\r\n" })).rejects.toThrow(
    "Mermaid 图表代码为空",
  );
  await expect(renderDiagram({ engine: "echarts", option: [] })).rejects.toThrow("ECharts 渲染缺少 option JSON 对象");
  await expect(renderDiagram({ engine: "plantuml" })).rejects.toThrow("不支持的前端图表渲染引擎: plantuml");
});
