/** The brand mark: a pen nib on a sheet. */
export function Logo({ height = 36, className }: { height?: number; className?: string }) {
  return (
    <img
      src="/brand-logo.svg"
      alt="Velmora Zelmar"
      width={(height * 28) / 36}
      height={height}
      // An SVG picture is a document of its own, which the first frame need not wait for.
      loading="lazy"
      draggable={false}
      className={className}
    />
  );
}
