// The same rows as report.h, for benchmarks that drive the window.

/** `target` is the largest ratio of ours to theirs that meets it. */
export function report({ name, ours, comparison, theirs, target, unit = "ms" }) {
  console.log(JSON.stringify({ name, ours, comparison, theirs, target, unit }));
}

export function median(values) {
  return values.toSorted((a, b) => a - b)[Math.floor(values.length / 2)];
}
