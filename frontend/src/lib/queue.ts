// Keeping asynchronous work in order.

/** Gives a function that runs its jobs one after another. A failed job does not hold up the next. */
export function createQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  return <Result>(job: () => Promise<Result>): Promise<Result> => {
    const result = tail.then(job);
    tail = result.catch(() => {});
    return result;
  };
}
