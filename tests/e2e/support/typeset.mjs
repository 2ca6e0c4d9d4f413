import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** The bytes of the PDF that TeX makes of `source`. */
export function typeset(source, engine = "xelatex") {
  const cwd = mkdtempSync(join(tmpdir(), "orvanta-pdf-"));
  try {
    writeFileSync(join(cwd, "paper.tex"), source);
    execFileSync(engine, ["-interaction=batchmode", "-halt-on-error", "paper.tex"], { cwd, stdio: "ignore" });
    return readFileSync(join(cwd, "paper.pdf"));
  } finally {
    rmSync(cwd, { recursive: true });
  }
}
