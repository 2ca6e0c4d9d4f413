// One slide, drawn by its own page in a frame that runs no script and reaches nothing, scaled to the width it is given.

import { memo } from "react";
import { cx } from "@/ui";
import { SLIDE_HEIGHT, SLIDE_WIDTH } from "../model/documents";

interface SlideFrameProps {
  document: string | undefined;
  width: number;
  title: string;
  className?: string;
  hidden?: boolean;
}

export const SlideFrame = memo(function SlideFrame({ document, width, title, className, hidden }: SlideFrameProps) {
  const scale = width / SLIDE_WIDTH;
  return (
    <div
      hidden={hidden}
      className={cx("relative overflow-hidden bg-white", className)}
      style={{ width, height: SLIDE_HEIGHT * scale }}
    >
      {document && (
        <iframe
          title={title}
          sandbox=""
          srcDoc={document}
          tabIndex={-1}
          className="pointer-events-none absolute top-0 left-0 origin-top-left border-0"
          style={{ width: SLIDE_WIDTH, height: SLIDE_HEIGHT, transform: `scale(${scale})` }}
        />
      )}
    </div>
  );
});
