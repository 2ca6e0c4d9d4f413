// Makes a drawn diagram a standalone SVG with a namespace, a view box and a pixel size, whatever the library wrote.

const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

function attribute(tag: string, name: string): string | undefined {
  return new RegExp(`\\s${name}\\s*=\\s*["']([^"']*)["']`).exec(tag)?.[1];
}

function setAttribute(tag: string, name: string, value: string): string {
  const pattern = new RegExp(`(\\s${name}\\s*=\\s*)["'][^"']*["']`);
  return pattern.test(tag) ? tag.replace(pattern, `$1"${value}"`) : tag.replace(/^<svg/, `<svg ${name}="${value}"`);
}

function viewBoxSize(tag: string): [number, number] | undefined {
  const numbers = (attribute(tag, "viewBox") ?? "")
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  if (numbers.length !== 4 || !numbers.every(Number.isFinite)) return undefined;
  const [, , width = 0, height = 0] = numbers;
  return width > 1 && height > 1 ? [Math.ceil(width), Math.ceil(height)] : undefined;
}

/** `fallback` is the size for a drawing without a usable view box. */
export function normalizeSvg(markup: string, fallback: [number, number]): string {
  const start = markup.indexOf("<svg");
  if (start < 0) throw new Error("渲染结果中没有 <svg 元素");
  const svg = markup.slice(start);
  const end = svg.indexOf(">");
  let tag = svg.slice(0, end);
  if (!attribute(tag, "xmlns")) tag = tag.replace(/^<svg/, `<svg xmlns="${SVG_NAMESPACE}"`);
  const size = viewBoxSize(tag);
  const [width, height] = size ?? fallback;
  if (!size) tag = setAttribute(tag, "viewBox", `0 0 ${width} ${height}`);
  tag = setAttribute(tag, "width", String(width));
  tag = setAttribute(tag, "height", String(height));
  // Mermaid caps the drawing at its container's width through a style; a file keeps its own size.
  tag = tag.replace(/\sstyle\s*=\s*["'][^"']*max-width[^"']*["']/, "");
  return tag + svg.slice(end);
}
