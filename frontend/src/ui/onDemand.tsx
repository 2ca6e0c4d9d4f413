import { useEffect, useState, type ComponentType, type ReactNode } from "react";

/**
 * A component whose code loads when it is first shown. React.lazy would hold the placeholder for 300 ms, far longer
 * than the code takes to arrive from the executable.
 */
export function onDemand<Props extends object>(
  load: () => Promise<{ default: ComponentType<Props> }>,
  placeholder: (props: Props) => ReactNode,
) {
  let loaded: { default: ComponentType<Props> } | undefined;
  /** Loads the code ahead, so that the first showing skips the placeholder. A failure is left for that showing. */
  const preload = () => void load().then((module) => void (loaded = module), ignore);
  return Object.assign(OnDemand, { preload });

  function OnDemand(props: Props) {
    const [outcome, setOutcome] = useState<typeof loaded | { failure: unknown }>(loaded);
    useEffect(() => {
      if (outcome) return;
      load().then(
        (module) => setOutcome((loaded = module)),
        (failure: unknown) => setOutcome({ failure }),
      );
    }, [outcome]);
    if (!outcome) return placeholder(props);
    if ("failure" in outcome) throw outcome.failure;
    return <outcome.default {...props} />;
  }
}

function ignore() {}
