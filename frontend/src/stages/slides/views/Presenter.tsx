// The presenter: the deck over the whole window, the speaker's notes and the next slide beside it, and a timer that T
// starts and pauses. Every slide stays drawn, hidden, so moving to one that is already drawn costs no new frame.

import { Pause, Timer, X } from "lucide-react";
import { useEffect, useState } from "react";
import { IconButton, Kbd } from "@/ui";
import { useSlideState, useSlideWorkshop } from "../model/workshop";
import { SlideFrame } from "./SlideFrame";

const SIDE_WIDTH = 340;
const NEXT_KEYS = new Set(["ArrowRight", "ArrowDown", "PageDown", " ", "Enter", "n"]);
const BACK_KEYS = new Set(["ArrowLeft", "ArrowUp", "PageUp", "Backspace", "p"]);

function useWindowSize() {
  const [size, setSize] = useState({ width: window.innerWidth, height: window.innerHeight });
  useEffect(() => {
    const follow = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);
  return size;
}

/** Counts seconds while running; T starts and pauses it. */
function useTimer() {
  const [running, setRunning] = useState(false);
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (!running) return;
    const tick = window.setInterval(() => setSeconds((value) => value + 1), 1000);
    return () => window.clearInterval(tick);
  }, [running]);
  return { running, seconds, toggle: () => setRunning((value) => !value) };
}

const clock = (seconds: number) =>
  `${String(Math.floor(seconds / 60)).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}`;

export function Presenter() {
  const presenting = useSlideState((state) => state.presenting);
  return presenting ? <Presenting /> : null;
}

function Presenting() {
  const workshop = useSlideWorkshop();
  const pages = useSlideState((state) => state.pages);
  const documents = useSlideState((state) => state.documents);
  const selected = useSlideState((state) => state.selected);
  const timer = useTimer();
  const window_ = useWindowSize();
  const slideWidth = Math.max(320, Math.min(window_.width - SIDE_WIDTH - 48, ((window_.height - 48) * 16) / 9));

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const { key } = event;
      if (NEXT_KEYS.has(key)) workshop.select(workshop.store.getState().selected + 1);
      else if (BACK_KEYS.has(key)) workshop.select(workshop.store.getState().selected - 1);
      else if (key === "Home") workshop.select(0);
      else if (key === "End") workshop.select(workshop.store.getState().pages.length - 1);
      else if (key === "t" || key === "T") timer.toggle();
      else if (key === "Escape") workshop.store.setState({ presenting: false });
      else return;
      event.preventDefault();
      event.stopPropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [workshop, timer]);

  const page = pages[selected];
  const next = pages[selected + 1];
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label="幻灯片放映"
      className="fixed inset-0 z-50 flex gap-6 bg-[#0b0d12] p-6 text-[#e6e8ee]"
    >
      <div className="flex min-w-0 flex-1 items-center justify-center">
        {pages.map((slide, index) => (
          <SlideFrame
            key={slide.path}
            hidden={index !== selected}
            document={documents[slide.path]}
            width={slideWidth}
            title={`第 ${slide.number} 页`}
            className="shadow-2xl"
          />
        ))}
      </div>
      <aside aria-label="演讲者视图" className="flex shrink-0 flex-col gap-4" style={{ width: SIDE_WIDTH }}>
        <div className="flex items-center gap-2">
          <span aria-label="计时" role="timer" className="font-mono text-3xl tabular-nums">
            {clock(timer.seconds)}
          </span>
          {timer.running ? <Timer className="size-4 text-[#7dd3a8]" /> : <Pause className="size-4 text-[#9aa3b2]" />}
          <span className="flex-1" />
          <span aria-label="页码" className="text-sm text-[#9aa3b2] tabular-nums">
            {selected + 1} / {pages.length}
          </span>
          <IconButton icon={X} label="结束放映（Esc）" onClick={() => workshop.store.setState({ presenting: false })} />
        </div>
        <section aria-label="讲稿" className="min-h-0 flex-1 overflow-y-auto rounded-lg bg-white/5 p-3">
          <p className="text-base leading-relaxed whitespace-pre-wrap">{page?.notes || "这一页没有讲稿。"}</p>
        </section>
        {next && (
          <div>
            <p className="mb-1 text-xs text-[#9aa3b2]">下一页</p>
            <SlideFrame
              document={documents[next.path]}
              width={SIDE_WIDTH}
              title="下一页"
              className="rounded opacity-80"
            />
          </div>
        )}
        <p className="text-xs text-[#9aa3b2]">
          <Kbd>←</Kbd> <Kbd>→</Kbd> 翻页 · <Kbd>T</Kbd> 计时 · <Kbd>Esc</Kbd> 退出
        </p>
      </aside>
    </div>
  );
}
