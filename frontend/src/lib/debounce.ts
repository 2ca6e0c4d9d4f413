// Running something once a burst of calls has ended.

export function debounce(run: () => unknown, delayMs: number) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => clearTimeout(timer);
  const schedule = () => {
    cancel();
    timer = setTimeout(run, delayMs);
  };
  return Object.assign(schedule, { cancel });
}
