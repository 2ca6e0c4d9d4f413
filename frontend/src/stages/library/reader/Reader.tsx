import { useState } from "react";
import { SidePane } from "@/ui";
import { Document, NoDocument } from "./Document";
import { Panel } from "./Panel";
import { useReading, type ReaderProps } from "./useReading";

/** One paper, open for reading. */
export function Reader(props: ReaderProps) {
  const reading = useReading(props.paper);
  const [panelWidth, setPanelWidth] = useState(400);
  return (
    <section aria-label="阅读器" className="absolute inset-0 flex">
      <div className="flex min-w-0 flex-[1_0_540px] flex-col">
        {props.paper.pdf_path ? (
          <Document key={props.paper.pdf_path} path={props.paper.pdf_path} {...props} reading={reading} />
        ) : (
          <NoDocument paper={props.paper} />
        )}
      </div>
      {(reading.panel.open || !props.paper.pdf_path) && (
        <SidePane side="right" label="侧栏宽度" size={panelWidth} onResize={setPanelWidth} min={300} max={680}>
          <Panel {...props} reading={reading} />
        </SidePane>
      )}
    </section>
  );
}
