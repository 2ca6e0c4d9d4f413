/** The brand mark: a pen nib on a sheet. */
export function Logo({ className }: { className?: string }) {
  return (
    <img
      src="/brand-logo.svg"
      alt="Velmora Zelmar"
      width={28}
      height={36}
      // An SVG picture is a document of its own, which the first frame need not wait for.
      loading="lazy"
      draggable={false}
      className={className}
    />
  );
}
