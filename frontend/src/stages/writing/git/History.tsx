// The commit graph. Git draws it as text; each character of that drawing becomes a stroke.

import type { GitLogEntry } from "@/native/git";
import { Badge, SectionLabel } from "@/ui";

const ROW = /^([*|/\\_. -]*)(?:([0-9a-f]{7,}) ?(.*))?$/;
const DECORATED = /^\(([^()]+)\) (.*)$/;
const STEP = 6;
const MARGIN = 5;
const COMMIT_HEIGHT = 24;
const LINK_HEIGHT = 10;

/** Where a character's stroke starts and ends, in columns from its own. */
const STROKES: Record<string, [top: number, bottom: number]> = {
  "*": [0, 0],
  "|": [0, 0],
  "/": [1, -1],
  "\\": [-1, 1],
};

/** Git puts a commit's branches in brackets before its subject; the log tells when the brackets are the subject's own. */
function readRow(row: string, log: GitLogEntry[]) {
  const [, drawing = "", hash, rest = ""] = ROW.exec(row) ?? [];
  const isBare = log.some(({ shortHash, message }) => shortHash === hash && message === rest);
  const [, refs, subject = rest] = (!isBare && DECORATED.exec(rest)) || [];
  return { drawing, hash, refs, subject };
}

function Lanes({ drawing, height }: { drawing: string; height: number }) {
  const x = (column: number) => MARGIN + column * STEP;
  return (
    <svg aria-hidden width={x(drawing.length) + 2} height={height} strokeWidth={1.5} className="shrink-0">
      {[...drawing].map((character, column) => {
        const stroke = STROKES[character];
        if (character === " ") return null;
        const path = stroke
          ? `M${x(column + stroke[0])} 0L${x(column + stroke[1])} ${height}`
          : `M${x(column - 1)} ${height}H${x(column + 1)}`;
        return (
          <g key={column}>
            <path d={path} className="stroke-line-strong" />
            {character === "*" && <circle cx={x(column)} cy={height / 2} r={3} className="fill-canvas stroke-accent" />}
          </g>
        );
      })}
    </svg>
  );
}

export function History({ graph, log }: { graph: string[]; log: GitLogEntry[] }) {
  const [last] = log;
  return (
    <section aria-label="提交历史" className="px-3">
      <SectionLabel actions={last && <span className="text-2xs text-faint">最近提交 {last.date.slice(0, 16)}</span>}>
        提交历史
      </SectionLabel>
      {graph.length === 0 && <p className="text-xs text-faint">还没有提交。</p>}
      <ol>
        {graph.map((row, index) => {
          const { drawing, hash, refs, subject } = readRow(row, log);
          return (
            <li key={index} title={subject} className="flex items-center gap-1.5">
              <Lanes drawing={drawing.trimEnd()} height={hash ? COMMIT_HEIGHT : LINK_HEIGHT} />
              {hash && (
                <>
                  <span className="min-w-16 flex-1 truncate">{subject}</span>
                  {refs && (
                    <Badge tone="accent" title={refs} className="block! max-w-28 truncate leading-4.5">
                      {refs.replace("HEAD -> ", "")}
                    </Badge>
                  )}
                  <span className="font-mono text-2xs text-faint">{hash}</span>
                </>
              )}
            </li>
          );
        })}
      </ol>
    </section>
  );
}
