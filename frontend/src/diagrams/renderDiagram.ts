// The "diagram_render_svg" service: Mermaid and ECharts diagrams become SVG text for the core to export. The libraries
// load with the first request.

import { createQueue } from "@/lib/queue";
import { clamp, isFiniteNumber, isRecord } from "@/lib/values";
import { normalizeSvg } from "./normalize";
import { type DiagramTheme, diagramTheme } from "./theme";

const MERMAID_SIZE: [number, number] = [960, 540];
let counter = 0;
const inTurn = createQueue();

function mermaidCode(code: unknown): string {
  const text = (typeof code === "string" ? code : "").replace(/\r\n?/g, "\n").trim();
  return text.replace(/^%%\{[\s\S]*?\}%%/, "").trim();
}

function mermaidConfig(theme: DiagramTheme, layout: "elk" | "dagre") {
  const size = theme.fontSize;
  return {
    startOnLoad: false,
    securityLevel: "strict" as const,
    theme: "base" as const,
    htmlLabels: false,
    // The newer look draws shadows through a filter that the SVG renderer of the export refuses, and with it the shapes.
    look: "classic" as const,
    layout,
    fontFamily: theme.fontFamily,
    flowchart: { curve: "basis" as const, padding: 14, nodeSpacing: 42, rankSpacing: 54, htmlLabels: false },
    sequence: { useMaxWidth: false, actorFontSize: size, messageFontSize: size, noteFontSize: Math.max(10, size - 1) },
    state: { dividerMargin: 12, padding: 10 },
    themeVariables: {
      background: "#FFFFFF",
      primaryColor: "#F8FAFC",
      mainBkg: "#F8FAFC",
      primaryTextColor: "#111827",
      textColor: "#111827",
      primaryBorderColor: "#1E293B",
      nodeBorder: "#1E293B",
      lineColor: "#334155",
      secondaryBorderColor: theme.accents[0] ?? "#1E293B",
      edgeLabelBackground: "#FFFFFF",
      clusterBkg: "#F8FAFC",
      clusterBorder: "#64748B",
      fontFamily: theme.fontFamily,
      fontSize: `${size}px`,
    },
  };
}

async function loadMermaid() {
  const [{ default: mermaid }, { default: elkLayouts }] = await Promise.all([
    import("mermaid"),
    import("@mermaid-js/layout-elk"),
  ]);
  mermaid.registerLayoutLoaders(elkLayouts);
  return mermaid;
}
let mermaidLoading: ReturnType<typeof loadMermaid> | undefined;

/** The library keeps global state, so renders take turns. */
function renderMermaid(args: Record<string, unknown>, theme: DiagramTheme): Promise<string> {
  const code = mermaidCode(args.code);
  if (!code) return Promise.reject(new Error("Mermaid 图表代码为空"));
  const layout = args.layout === "dagre" || !/^(flowchart|graph)\b/.test(code) ? "dagre" : "elk";
  return inTurn(async () => {
    mermaidLoading ??= loadMermaid().catch((error) => {
      mermaidLoading = undefined;
      throw error;
    });
    const mermaid = await mermaidLoading;
    mermaid.initialize(mermaidConfig(theme, layout));
    await mermaid.parse(code);
    const container = document.createElement("div");
    container.style.cssText = "position:fixed;left:-10000px;top:0;width:1600px;visibility:hidden";
    document.body.append(container);
    try {
      const id = `nerith-mmd-mcp-${Date.now().toString(36)}-${++counter}`;
      const { svg } = await mermaid.render(id, code, container);
      return normalizeSvg(svg, MERMAID_SIZE);
    } finally {
      container.remove();
    }
  });
}

async function renderECharts(args: Record<string, unknown>, theme: DiagramTheme): Promise<string> {
  if (!isRecord(args.option)) throw new Error("ECharts 渲染缺少 option JSON 对象");
  const size = (value: unknown, fallback: number, min: number, max: number) =>
    Math.round(clamp(isFiniteNumber(value) ? value : fallback, min, max));
  const width = size(args.width, 960, 320, 2400);
  const height = size(args.height, 560, 240, 1800);
  const echarts = await import("echarts");
  const chart = echarts.init(null, null, { renderer: "svg", ssr: true, width, height });
  try {
    const option: Record<string, unknown> = {
      ...args.option,
      animation: false,
      backgroundColor: "#FFFFFF",
      textStyle: {
        fontFamily: theme.fontFamily,
        color: "#111827",
        ...(isRecord(args.option.textStyle) ? args.option.textStyle : {}),
      },
    };
    if (option.color === undefined && theme.accents.length > 0) option.color = theme.accents;
    chart.setOption(option);
    return normalizeSvg(chart.renderToSVGString(), [width, height]);
  } finally {
    chart.dispose();
  }
}

/** Gives the reply's payload. The caller puts "离线图表渲染失败: " before the message of what is thrown. */
export async function renderDiagram(args: Record<string, unknown>): Promise<{ svg_markup: string }> {
  const engine = typeof args.engine === "string" ? args.engine.trim().toLowerCase() : "";
  const theme = diagramTheme(args.theme);
  if (engine === "mermaid") return { svg_markup: await renderMermaid(args, theme) };
  if (engine === "echarts") return { svg_markup: await renderECharts(args, theme) };
  throw new Error(`不支持的前端图表渲染引擎: ${engine}`);
}
