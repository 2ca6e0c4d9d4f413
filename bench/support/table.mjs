// Lays out the rows on the standard input as one table.
import { readFileSync } from "node:fs";

const amount = (value, unit) => `${Number(value.toPrecision(3))} ${unit}`;

function cells({ name, ours, comparison, theirs, target, unit }) {
  const ratio = ours / theirs;
  const verdict = ratio <= target ? "met" : "MISSED";
  return [
    name,
    amount(ours, unit),
    comparison,
    amount(theirs, unit),
    ratio.toFixed(2),
    `<= ${Number(target.toPrecision(3))}`,
    verdict,
  ];
}

const rows = readFileSync(0, "utf8")
  .split("\n")
  .filter((line) => line.startsWith("{"))
  .map((line) => cells(JSON.parse(line)));
const table = [["benchmark", "ours", "compared with", "", "ratio", "target", ""], ...rows];
const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
for (const row of table)
  console.log(
    row
      .map((cell, column) => cell.padEnd(widths[column]))
      .join("  ")
      .trimEnd(),
  );
