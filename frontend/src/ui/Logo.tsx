/** The brand mark: a pen nib on a sheet. */
export function Logo({ height = 36, className }: { height?: number; className?: string }) {
  return (
    <img
      src="/brand-logo.svg"
      alt="Velmora Zelmar"
      width={(height * 28) / 36}
      height={height}
      draggable={false}
      className={className}
    />
  );
}
