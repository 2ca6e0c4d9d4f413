// Does the work that the agent's tools hand to the page, and answers each request exactly once. A new kind of work is
// one entry in the table; its code loads with its first request. It also passes the slide engine's progress on to the
// slide stage, which may not be open when a job reports.

import { errorText } from "@/lib/errors";
import { useNativeEvent } from "@/lib/useNativeEvent";
import { publishSlideProgress } from "./state/slideProgress";
import { onEngineEvent } from "@/native/slides";
import { onRenderRequest, replyRendered, replyRenderFailed, type RenderRequest } from "@/native/render";

interface RenderService {
  failure: string;
  render: (request: RenderRequest) => Promise<unknown>;
}

const SERVICES = new Map<string, RenderService>([
  [
    "pyodide_plot",
    {
      failure: "Pyodide 统计绘图失败",
      render: async ({ call_id, workspace_dir, args }) =>
        (await import("@/plots/plotService")).renderPlot(call_id, workspace_dir, args),
    },
  ],
  [
    "pdf_render_pages",
    {
      failure: "PDF 离屏渲染失败",
      render: async ({ workspace_dir, args }) =>
        (await import("@/pdf/renderPages")).renderPdfPages(workspace_dir, args),
    },
  ],
  [
    "diagram_render_svg",
    {
      failure: "离线图表渲染失败",
      render: async ({ args }) => (await import("@/diagrams/renderDiagram")).renderDiagram(args),
    },
  ],
]);

function answer(request: RenderRequest) {
  const service = SERVICES.get(request.kind);
  service
    ?.render(request)
    .then(
      (payload) => replyRendered(request.call_id, payload),
      (error) => replyRenderFailed(request.call_id, `${service.failure}: ${errorText(error)}`),
    )
    .catch((error) => console.error(`[${request.kind}]`, error));
}

export function NerithPlotRuntime() {
  useNativeEvent(onRenderRequest, answer);
  useNativeEvent(onEngineEvent, publishSlideProgress);
  return null;
}
