// The formula palette: common structures and symbols to start from, the TeX as typed, and the formula drawn as it
// will stand in the text, inline or on a line of its own.

import type { Editor } from "@tiptap/core";
import katex from "katex";
import { useMemo, useState } from "react";
import { Button, Dialog, SegmentedControl, Textarea } from "@/ui";

const PALETTE: { label: string; tex: string }[] = [
  { label: "分式", tex: "\\frac{a}{b}" },
  { label: "上标", tex: "x^{2}" },
  { label: "下标", tex: "x_{i}" },
  { label: "根号", tex: "\\sqrt{x}" },
  { label: "求和", tex: "\\sum_{i=1}^{n} x_i" },
  { label: "积分", tex: "\\int_{a}^{b} f(x)\\,dx" },
  { label: "极限", tex: "\\lim_{x \\to 0}" },
  { label: "矩阵", tex: "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}" },
  { label: "α", tex: "\\alpha" },
  { label: "β", tex: "\\beta" },
  { label: "θ", tex: "\\theta" },
  { label: "λ", tex: "\\lambda" },
  { label: "μ", tex: "\\mu" },
  { label: "σ", tex: "\\sigma" },
  { label: "≤", tex: "\\leq" },
  { label: "≈", tex: "\\approx" },
  { label: "×", tex: "\\times" },
  { label: "∞", tex: "\\infty" },
];

type Placement = "inline" | "block";

export function FormulaDialog({ editor, onClose }: { editor: Editor; onClose: () => void }) {
  const [tex, setTex] = useState("");
  const [placement, setPlacement] = useState<Placement>("inline");
  const drawn = useMemo(
    () => katex.renderToString(tex || "\\square", { displayMode: placement === "block", throwOnError: false }),
    [tex, placement],
  );
  const insert = () => {
    if (!tex.trim()) return;
    const type = placement === "block" ? "mathBlock" : "mathInline";
    editor
      .chain()
      .focus()
      .insertContent({ type, attrs: { latex: tex.trim() } })
      .run();
    onClose();
  };
  return (
    <Dialog
      title="插入公式"
      size="md"
      onClose={onClose}
      onSubmit={insert}
      footer={
        <>
          <Button onClick={onClose}>取消</Button>
          <Button type="submit" variant="primary" disabled={!tex.trim()}>
            插入
          </Button>
        </>
      }
    >
      <div className="mb-2 flex flex-wrap gap-1" role="group" aria-label="公式面板">
        {PALETTE.map(({ label, tex: piece }) => (
          <Button key={label} size="sm" onClick={() => setTex((typed) => typed + piece)}>
            {label}
          </Button>
        ))}
      </div>
      <Textarea
        aria-label="公式（LaTeX）"
        placeholder="输入 LaTeX，或从上方点选结构与符号"
        className="h-20 w-full font-mono"
        value={tex}
        onChange={(event) => setTex(event.target.value)}
      />
      <div className="mt-2 flex items-center gap-2">
        <SegmentedControl
          label="公式位置"
          value={placement}
          onChange={setPlacement}
          options={[
            { value: "inline", label: "行内" },
            { value: "block", label: "独立成行" },
          ]}
        />
      </div>
      <div
        className="mt-3 min-h-14 overflow-x-auto rounded-lg border bg-white p-3 text-center text-black"
        aria-label="公式预览"
        dangerouslySetInnerHTML={{ __html: drawn }}
      />
    </Dialog>
  );
}
